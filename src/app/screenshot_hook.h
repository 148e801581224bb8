#pragma once
#include "app/main_dialog.h"

namespace vexor::app {

// For scripts/screenshot only, and inert unless VEXOR_SCREENSHOT names a PNG file: then the
// servers come from VEXOR_SCREENSHOT_RESOLV_CONF, the profile from VEXOR_SCREENSHOT_PROFILE
// (when set), the window queries VEXOR_SCREENSHOT_NAME for
// the types in VEXOR_SCREENSHOT_TYPES (codes, comma-separated; several are asked one per
// message), saves its picture and closes. With VEXOR_SCREENSHOT_MENU set, the window is first
// maximised, a few rows selected and the list's context menu opened, and the whole screen saved.
MainDialogOptions ScreenshotDialogOptions();
void InstallScreenshotHook(CMainDialog& dialog);

}  // namespace vexor::app
