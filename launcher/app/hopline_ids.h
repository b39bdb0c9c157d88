#pragma once

// Identifiers of Hopline's resources, controls and menu items. Shared by the resource
// script, the program and its test driver, which finds controls by these numbers.
// Plain #defines: windres reads this file too.

#define IDI_HOPLINE 1
#define IDB_ABOUT 2
#define IDD_INPUTBOX 100
#define IDC_INPUT_PROMPT 101
#define IDC_INPUT_VALUE 102

// TForm1, around the page control
#define ID_PAGECONTROL1 1000
#define ID_TABSHEET1 1001
#define ID_TABSHEET2 1002
#define ID_TABSHEET3 1003
#define ID_BUTTON15 1010 /* "?" */
#define ID_BUTTON14 1011 /* "A" */
#define ID_BUTTON8 1012  /* "-" */
#define ID_CHECKBOX1 1013
#define ID_CHECKBOX2 1014

// Tab "Games"
#define ID_LISTBOX1 1101
#define ID_EDIT1 1102
#define ID_EDIT2 1103
#define ID_EDIT3 1104
#define ID_BUTTON2 1105  /* Add */
#define ID_BUTTON3 1106  /* Delete */
#define ID_BUTTON1 1107  /* Change */
#define ID_BUTTON4 1108  /* OK */
#define ID_BUTTON10 1109 /* ... */
#define ID_LABEL1 1110
#define ID_LABEL2 1111
#define ID_LABEL3 1112

// Tab "Programms"
#define ID_LISTBOX2 1201
#define ID_EDIT4 1202
#define ID_EDIT5 1203
#define ID_EDIT6 1204
#define ID_BUTTON5 1205  /* Add */
#define ID_BUTTON6 1206  /* Delete */
#define ID_BUTTON7 1207  /* Change */
#define ID_BUTTON9 1208  /* OK */
#define ID_BUTTON11 1209 /* ... */
#define ID_LABEL4 1210
#define ID_LABEL5 1211
#define ID_LABEL6 1212

// Tab "Log"
#define ID_BUTTON12 1301 /* Open */
#define ID_BUTTON13 1302 /* Clear */
#define ID_MEMO1 1303

// TForm2
#define ID_IMAGE1 1401
#define ID_LABEL7 1402

// PopupMenu1: uClick_1..uClick_10 start games 1 to 10, aClick_1..aClick_10 programs 1 to 10.
// Items after the tenth carry ID_MENU_NOTHING and start nothing.
#define ID_UCLICK_1 2001
#define ID_ACLICK_1 2101
#define ID_MENU_NOTHING 2200
#define ID_SETTINGS1 2201
#define ID_EXIT1 2202

// The tray icon's identifier and callback message.
#define HOPLINE_TRAY_ID 1
#define HOPLINE_TRAY_MESSAGE (0x0400 + 123)
