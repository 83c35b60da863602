// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The identifiers of the window's resources and controls, shared by the resource script, the
// window and the UI test that finds the controls by them.
#pragma once

#define ZZH_ICON 1
#define ZZH_MAIN_DIALOG 100
#define ZZH_CHOOSER_DIALOG 101

// The main window's controls.
#define ZZH_REQUEST_GROUP 1001
#define ZZH_NAME_LABEL 1002
#define ZZH_NAME_FIELD 1003
#define ZZH_NUMBER_BUTTON 1004
#define ZZH_NUMBER_LABEL 1005
#define ZZH_NUMBER_FIELD 1006
#define ZZH_COPY_BUTTON 1007
#define ZZH_PROCESS_GROUP 1008
#define ZZH_PROCESS_TEXT 1009
#define ZZH_INTRODUCTION 1010
#define ZZH_GUIDE_LINK 1011
#define ZZH_SEPARATOR 1012

// The pronunciation chooser's list; its button is IDOK.
#define ZZH_READING_LIST 1101
