#pragma once
// Numbers of the poster program's German texts (the table lives in PosterStrings.cpp).
// A command's text is "description\ncaption"; the caption is also its tool tip.
#include <string>

namespace kv::poster {

enum StringId : unsigned {
  IDS_EDIT_PAGE = 167,
  IDS_CROP_LINK = 175,
  IDS_RESET_CROP = 199,
  IDS_METHOD_NEAREST = 2002,
  IDS_METHOD_BILINEAR = 2004,
  IDS_METHOD_HQ_BILINEAR = 2005,
  IDS_METHOD_BICUBIC = 2006,
  IDS_METHOD_HQ_BICUBIC = 2007,
  IDS_UNIT_CM = 2008,
  IDS_UNIT_MM = 2009,
  IDS_UNIT_PERCENT = 2011,
  IDS_BATCH_PANE = 4002,
  IDS_PICTURE_TOO_LARGE = 6005,
  IDS_NO_TWAIN = 6008,
  IDS_LEAVE_BATCH = 6009,
  IDS_GROUP_POSTER_SIZE = 6011,
  IDS_GROUP_PAGE_OPTIONS = 6012,
  IDS_GROUP_GLUE_EDGES = 6013,
  IDS_GROUP_SCALING = 6014,
  IDS_CANNOT_SAVE = 6015,
  IDS_UNCOMPRESSED_SIZE = 6016,
  IDS_SIZE = 6017,
  IDS_COLORS = 6018,
  IDS_DO_NOT_CUT = 6019,
  IDS_SHEET_LABEL = 6020,
  IDS_MULTI_SELECTION = 6021,
  IDS_UNKNOWN_FORMAT = 6022,
  IDS_READY_TO_PRINT = 6034,
  IDS_PAGES_NEWLINES = 6035,
  IDS_CONTINUE_PRINTING = 6037,
  IDS_UNKNOWN_PRINTER = 6039,
  IDS_CROP_WIDTH = 6043,
  IDS_CROP_HEIGHT = 6044,
  IDS_PAGES = 6045,
  IDS_CROP_PICTURE = 6046,
  IDS_UNIT_PIXEL = 6054,
  IDS_UNIT_INCH = 6055,
  IDS_NO_PRINTER = 6057,
  IDS_GROUP_PICTURE = 6075,
  IDS_RATIO_FREE = 6077,
  IDS_QUALITY = 6078,
  IDS_SHEETS = 6079,
  IDS_QUALITY_0 = 6091,  // 6091..6095: the five ratings
  IDS_POSTER_SIZE_LINE = 6099,
  IDS_REPLACE_FILE = 6100,
  IDS_NO_ROOM_ON_SHEET = 6101,
  IDS_CANNOT_OPEN = 6102,
  IDS_CUSTOMIZE_TITLE = 6103,
  IDS_HELP_MISSING = 6104,
  IDS_ALL_COMMANDS = 9169,
  IDS_JOB_NOT_STARTED = 61702,
  IDS_COMMAND_FAILED = 61705,
};

enum CommandId : unsigned {
  ID_THEME_OFFICE2000 = 149,
  ID_THEME_OFFICE2003 = 150,
  ID_THEME_OFFICEXP = 151,
  ID_THEME_OFFICEXP_PLAIN = 153,
  ID_THEME_OFFICE2003_PLAIN = 154,
  ID_THEME_WINXP_PLAIN = 155,
  ID_THEME_SLIDER = 156,
  ID_THEME_STANDARD = 174,
  ID_INTERFACE = 178,
  ID_THEME_OFFICE2000_PLAIN = 184,
  ID_SCAN = 185,
  ID_PREVIEW = 187,
  ID_ROTATE_90 = 207,
  ID_ROTATE_180 = 208,
  ID_FILE_SAVE = 209,
  ID_HELP = 210,
  ID_PRINT_POSTER = 6082,
  ID_CUSTOMIZE = 35001,
  ID_FILE_OPEN = 57601,
  ID_APP_ABOUT = 57670,
};

// The caption of a command: the part of its text after the line break.
std::string CommandCaption(unsigned id);
// The description of a command: the part before the line break.
std::string CommandDescription(unsigned id);
// Makes sure the table is registered (the program and tests call it once at start).
void RegisterPosterStrings();

}  // namespace kv::poster
