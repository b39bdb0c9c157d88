#pragma once

// Resource and command numbers shared by panelix.rc and the program.
#define IDI_PANELIX 1001
#define IDI_PANELIX_OFF 1002
#define IDM_TRAY 3001
#define IDM_ABOUT 3073
#define IDM_QUIT 3074
#define IDM_HELP 3076
#define IDM_DISABLE 3078
#define IDD_ABOUT 5001
#define IDC_COUNTDOWN 104
#define IDC_MAKER 201
#define IDC_VERSION 202
#define IDC_NOTICE 203

#define PANELIX_VERSION_TEXT "1.04.0269.0060"
#define PANELIX_VERSION_BINARY 1, 4, 269, 60
