/*
 * Static tables of the ribbon's pages and panels and of the Main, quick-access, tray and look
 * menus, each built on its first call and returned by reference for the frame to build widgets
 * from. Command ids in the ranges of kMenuIdRanges are given other menu item ids; MenuItemIdOf and
 * CommandOfMenuItem translate between the two.
 */
#include "ui/main/ribbon/RibbonLayout.h"

#include "ui/main/look/ApplicationLook.h"

namespace {

using K = TRibbonKind;

}  // namespace

const std::vector<TRibbonPage>& RibbonPages() {
    // Each page lists its id, the image ids of its large and small strips and its panels. An
    // element written with false after its image is drawn small, and the single Edit element has
    // no image (-1) and a width of 124 pixels.
    static const std::vector<TRibbonPage> pages{
        {40100,
         168,
         169,
         {
             {40101,
              {{40102, K::Hybrid, 0},
               {40103, K::Button, 1},
               {40104, K::Button, 2, false},
               {40105, K::Button, 3, false},
               {40107, K::Button, 5, false}}},
             {40110, {{40111, K::Button, 7}}},
             {40113, {{40114, K::Button, 8}}},
             {40121, {{40122, K::Button, 11}, {40123, K::Button, 12}, {40124, K::Button, 13}}},
             {40125, {{40126, K::Button, 14}, {40127, K::Button, 15}, {40128, K::Button, 16}}},
         }},
        {40130,
         172,
         173,
         {
             {40131,
              {{40132, K::Button, 0},
               {40133, K::Button, 1},
               {40134, K::Button, 2},
               {40135, K::Button, 3},
               {40136, K::Button, 4},
               {40137, K::Button, 5},
               {40138, K::Button, 6}}},
             {40180, {{40181, K::Toggle, 7}, {40182, K::Toggle, 8}}},
         }},
        {40140,
         174,
         175,
         {
             // The state, and start and stop through the user's systemd; the unit is installed
             // (and its start at logon chosen) by the install script, and a user unit has no pause.
             {40141, {{40142, K::Edit, -1, false, 124}}},
             {40150, {{40151, K::Button, 4}, {40152, K::Button, 5}}},
         }},
        {40160,
         176,
         177,
         {
             {40161, {{40162, K::Button, 0}}},
             {40175, {{40176, K::Button, 6}, {40177, K::Button, 7}, {40178, K::Button, 8}}},
         }},
    };
    return pages;
}

const std::vector<TMenuEntry>& MainMenuEntries() {
    // A {0} entry is a separator, so this menu shows four groups. The second number of an entry is
    // its index into the menu strips.
    static const std::vector<TMenuEntry> entries{{kCommandNewTask, 0}, {0}, {40118, 1},       {40119, 2}, {0},
                                                 {40132, 4},           {0}, {kCommandExit, 3}};
    return entries;
}

const std::vector<TMenuEntry>& QuickAccessEntries() {
    static const std::vector<TMenuEntry> entries{{kCommandNewTask, 0}, {40118, 1}, {40119, 2}};
    return entries;
}

const std::vector<TMenuEntry>& TrayMenuEntries() {
    static const std::vector<TMenuEntry> entries{{kCommandShowWindow}, {0}, {kCommandExit}};
    return entries;
}

const std::vector<TLookEntry>& LookMenuEntries() {
    static const std::vector<TLookEntry> entries{{kLookBlue, L"Blue Theme"},
                                                 {kLookBlack, L"Black Theme"},
                                                 {kLookSilver, L"Silver Theme"},
                                                 {kLookAqua, L"Aqua Theme"}};
    return entries;
}

namespace {

struct TIdRange {
    int FirstCommand;
    int LastCommand;
    int FirstItem;
};

// Each row maps a block of command ids onto item ids from FirstItem on, keeping the offset: 40102
// becomes 20000 + 102 = 20102, and kCommandExit (57665) becomes 22665.
constexpr TIdRange kMenuIdRanges[] = {
    {40000, 40999, 20000},
    {kLookBlue, kLookAqua, 21831},
    {kCommandExit, kCommandExit, 22665},
};

}  // namespace

int MenuItemIdOf(int command) {
    for (const TIdRange& range : kMenuIdRanges) {
        if (command >= range.FirstCommand && command <= range.LastCommand)
            return range.FirstItem + command - range.FirstCommand;
    }
    return command;
}

int CommandOfMenuItem(int itemId) {
    for (const TIdRange& range : kMenuIdRanges) {
        // This is the inverse of MenuItemIdOf: a range's item span is its command span moved to
        // FirstItem, so 20102 gives back 40102. The first range that holds the number wins, and
        // any number inside an item span is mapped. An id that MenuItemIdOf passes unchanged must
        // therefore not fall in one, or it would come back as a command.
        const int last = range.FirstItem + range.LastCommand - range.FirstCommand;
        if (itemId >= range.FirstItem && itemId <= last) return range.FirstCommand + itemId - range.FirstItem;
    }
    return itemId;
}
