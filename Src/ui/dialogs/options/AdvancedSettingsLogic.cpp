/*
 * Gives a task's dump options and a restore's two server buffer settings their controls, checks
 * and defaults. Load fills the compatible list, binds each field of the shared field table to its
 * member of Settings, and makes each field's control follow its enabling box. Ok runs the table of
 * checks in order and stops at the first failure; only when all pass are the bound values saved
 * into Settings. Reset replaces Settings with a default record and binds again. The restore logic
 * uses only the first two checks and binds its four fields by hand.
 */
#include "ui/dialogs/options/AdvancedSettingsLogic.h"

#include <climits>

#include "res/templates/AdvancedSettingsFields.h"

namespace {

// A check of OK: the value control, the check box that turns it on, and its range (a text
// needs only to be there).
struct TAdvancedCheck {
    int Id;
    int EnabledBy;
    const wchar_t* Name;
    bool Text;
    int Minimum = 0;
    int Maximum = 0;
};

// Ok walks these rows in this order, so the first failing row is the one reported and focused; the
// restore page takes rows 0 and 1, so the two buffer rows must stay first.
constexpr TAdvancedCheck kChecks[] = {
    {2452, 2430, L"Net buffer length", false, 0, INT_MAX},
    {2455, 2431, L"Max allowed packet", false, 0, INT_MAX},
    {2457, 2429, L"SELECT...FROM...WHERE", true},
    {2464, 2437, L"Fields terminated by", true},
    {2466, 2438, L"Fields enclosed by", true},
    {2468, 2442, L"Fields optionally enclosed by", true},
    {2465, 2440, L"Fields escaped by", true},
    {2467, 2441, L"Lines terminated by", true},
    {2197, 2402, L"rows per INSERT statement", false, 0, 99999},
};

constexpr int kCompatibleList = 2444;
constexpr int kUseCompatible = 2471;

TCheckResult RunCheck(const CFormView& view, const TAdvancedCheck& check) {
    // A value whose box is not checked is neither required nor range-checked.
    if (view.GetCheck(check.EnabledBy) != kChecked) return std::nullopt;
    if (check.Text) return RequireText(view, check.Id, check.Name);
    return RequireNumberInRange(view, check.Id, check.Name, check.Minimum, check.Maximum);
}

}  // namespace

void COptionMysqlAdvLogic::Load() {
    for (const wchar_t* item : {L"ansi", L"mysql323", L"mysql40", L"postgresql", L"oracle", L"mssql", L"db2", L"maxdb",
                                L"no key", L"no table", L"no field"})
        impl_.Owner().AppendItem(kCompatibleList, item);
    Bind();
}

void COptionMysqlAdvLogic::Bind() {
    for (const TAdvancedField& field : AdvancedSettingsFields()) {
        if (field.Int)
            impl_.BindInt(field.Id, Settings.*field.Int);
        else
            impl_.BindString(field.Id, Settings.*field.Text);
    }
    // Dependencies are added in a second pass, after every field is bound; a field whose EnabledBy
    // is 0 gets no enabling box.
    for (const TAdvancedField& field : AdvancedSettingsFields())
        if (field.EnabledBy != 0) impl_.AddDependant(field.EnabledBy, field.Id);
}

TCheckResult COptionMysqlAdvLogic::Ok() {
    const CFormView& view = impl_.Owner();
    for (const TAdvancedCheck& check : kChecks)
        if (auto failed = RunCheck(view, check)) return failed;
    // The compatible list needs a selection only while its box is checked.
    if (view.GetCheck(kUseCompatible) == kChecked) {
        if (auto failed = RequireSelection(view, kCompatibleList, L"Compatible Options")) return failed;
    }
    // Reached only after every check passed, so a refused OK leaves Settings as it was loaded.
    impl_.SaveBoundValues();
    return std::nullopt;
}

void COptionMysqlAdvLogic::Reset() {
    Settings = TAdvancedSettings{};
    Bind();
}

void COptionRestoreAdvLogic::Load() {
    impl_.BindInt(2430, Settings.SetNetBuffer);
    impl_.BindInt(2452, Settings.NetBufferLength);
    impl_.BindInt(2431, Settings.SetMaxPacket);
    impl_.BindInt(2455, Settings.MaxPacketSize);
    impl_.AddDependant(2430, 2452);
    impl_.AddDependant(2431, 2455);
}

TCheckResult COptionRestoreAdvLogic::Ok() {
    const CFormView& view = impl_.Owner();
    // Rows 0 and 1 are the net buffer and max packet checks, the same controls Load binds.
    for (const TAdvancedCheck& check : {kChecks[0], kChecks[1]})
        if (auto failed = RunCheck(view, check)) return failed;
    impl_.SaveBoundValues();
    return std::nullopt;
}

void COptionRestoreAdvLogic::Reset() {
    // Every field of Settings returns to its default, including the dump fields this page neither
    // shows nor binds.
    Settings = TAdvancedSettings{};
    Load();
}
