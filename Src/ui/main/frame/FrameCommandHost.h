// The main window as the command table sees it.
#pragma once

#include <memory>

class CMainFrame;
class IMainFrameCommandHost;

std::unique_ptr<IMainFrameCommandHost> MakeFrameCommandHost(CMainFrame& frame);
