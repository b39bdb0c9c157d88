#pragma once

// Resource identifiers of Q-LSetup.exe.
#define IDI_SETUP 1
#define IDD_SETUP_DIRECTORY 100
#define IDC_SETUP_DIRECTORY 1001
#define IDC_SETUP_BROWSE 1002
