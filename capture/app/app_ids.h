#pragma once

// Resource numbers of Q-Let.exe and the control identifiers of its dialogs, shared by the
// resource script, the program and the tests that drive it. Plain macros: windres reads them.

// Icons: 1 the program, 2 the tray; 170..172 the pictures of the build dialog.
#define IDI_PROGRAM 1
#define IDI_TRAY 2
#define IDI_BUILD_FONTS 170
#define IDI_BUILD_GLYPHS 171
#define IDI_BUILD_DATABASE 172
// Cursors of the selection (130..138) and the link buttons' hand (178).
#define IDC_SELECT_FIRST 130
#define IDC_SELECT_LAST 138
#define IDC_LINK_HAND 178
// The XOR pattern of the selection frame, and the about picture of the Properties dialog.
#define IDB_FRAME_PATTERN 1234
#define IDB_ABOUT 1235

// The build dialog.
#define IDD_BUILD 1100
#define IDC_BUILD_TEXT 1003
#define IDC_BUILD_PROGRESS 1004

// The Properties dialog.
#define IDD_PROPERTIES 2400
#define IDC_PRODUCT 215
#define IDC_START_NEVER 217
#define IDC_START_USER 218
#define IDC_START_ALL 219
#define IDC_HILIGHT 201
#define IDC_CAPTURE_POPUP 208
#define IDC_HOTKEY_SHIFT_CTRL 1012
#define IDC_HOTKEY_SHIFT_ALT 1013
#define IDC_HOTKEY_CTRL_ALT 1014
#define IDC_HOTKEY_NONE 1015
#define IDC_LINK_WEB 1044
#define IDC_LINK_MAIL 1045
#define IDC_BUILD_DATABASE 1046
#define IDC_EDIT_SETTINGS 1047
#define IDC_FONT_REPORT 1048
#define IDC_HELP_CONTENTS 1049
#define IDC_EXIT_PROGRAM 1050
#define IDC_PICTURE 1051

// The uninstaller's report pages: about (115), why the program goes (2601), what it should
// do (2602). The codes each box adds to the report are in uninstaller.cpp.
#define IDD_UNINSTALL_ABOUT 115
#define IDC_UNINSTALL_PRODUCT 1235
#define IDD_UNINSTALL_WHY 2601
#define IDC_WHY_FEW_FUNCTIONS 208
#define IDC_WHY_EXPENSIVE 210
#define IDC_WHY_HOW_TO_USE 211
#define IDC_WHY_FORGOT_IT 212
#define IDC_WHY_NOT_TRIED 214
#define IDC_WHY_SPACE 215
#define IDC_WHY_FORGOT_PURPOSE 216
#define IDC_WHY_USELESS 1012
#define IDC_WHY_OTHER 1023
#define IDD_UNINSTALL_WISH 2602
#define IDC_WISH_PDF 1015
#define IDC_WISH_HTML_RTF 1022
#define IDC_WISH_MULTI_PAGE 1017
#define IDC_WISH_SUBSCRIPT 1018
#define IDC_WISH_TABLES 1019
#define IDC_WISH_POPUP_MENUS 1020
#define IDC_WISH_PASTE 1016
#define IDC_WISH_SAVE_FORMAT 1026
#define IDC_WISH_NEWS 1024
#define IDC_WISH_NO_MAIL 1025
#define IDC_WISH_OTHER 1013
