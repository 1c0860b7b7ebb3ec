// The preferences record: every setting of the program, filled with its built-in
// default. The preferences file module reads it from and writes it back to
// kestravo.ini; everything else reads it through Prefs().
//
// Field names follow the keys of the file ([Section] Key in the comments). Colours
// are stored as red + green * 256 + blue * 65536. Text values are bytes (Shift-JIS).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv {

enum class FormKanjiCode { kEuc, kJis, kShiftJis };

inline constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

struct CustomUrlEntry {
  std::string title;  // "-" for a separator
  std::string url;    // empty for a separator
};

struct Preferences {
  // [Main]
  bool enable_disk_cache = false;              // Enable_Disk_Cache
  bool display_inline_images = true;           // Display Inline Images
  std::string temp_directory;                  // Temp_Directory (empty: the system's)
  bool delete_temp_files_on_exit = true;       // Delete_Temp_Files_On_Exit
  bool anchor_underline = true;                // Anchor Underline
  bool show_toolbar = true;                    // Show Toolbar
  std::string help_file = "HELP/topics.htm";   // Help_File
  std::string hotlist_file = "hotlist.htm";    // Hotlist_File
  std::string globhist_file = "globhist.htm";  // GlobHist_File
  std::string home_page = "initial.htm";       // Home Page
  bool grey_background = true;                 // Grey Background
  bool plaintext_wrapping = false;             // PlainText_Wrapping
  bool use_japanese_menu = true;               // Use_Japanese_Menu
  bool use_japanese_dlgmsg = true;             // Use_Japanese_DlgMsg (forced on by the menu flag)
  int code_conversion = 2;                     // Code_Conversion: 0 none, 1 JIS+SJIS, 2 +EUC
  FormKanjiCode form_kanji_code = FormKanjiCode::kEuc;  // Form_Kanji_Code
  bool jis83 = false;                                   // JIS83
  bool euc_hankana = false;                             // EUC_hankana
  bool conv_hanzen = false;                             // CONV_hanzen
  bool init_refresh_doc = true;                         // Init_Refresh_Doc
  bool shift_lbutton_check_anchor = true;               // Shift_Lbutton_Check_Anchor
  bool tag_attribute = true;                            // Tag_Attribute
  int nbsp = 127;                                       // nbsp (a byte value)
  int reformat_handling = 2;                            // Reformat_Handling
  int anchor_visitation_horizon = 1;                    // Anchor_Visitation_Horizon (days)
  int history_expire_days = 60;                         // History_Expire_Days
  bool save_session_history_on_exit = false;            // Save_Session_History_On_Exit

  // [Services]
  bool use_qk_shim = false;                   // Use_QK_Shim
  bool use_async_dns = true;                  // Use_Async_DNS
  bool proxy_cache = true;                    // Proxy_Cache
  std::string dde_proxy_server = "DDEPROXY";  // DDEProxyServer
  // The longest one network load may take, in seconds (0: no limit), besides the
  // limit of each read: a server that sends a byte now and then cannot hold a
  // load for ever.
  int load_time_limit = 1800;  // Load_Time_Limit

  // Working state, not in the file: the proxy URL (forced at start-up so that all
  // network traffic goes through the proxy server), the no-proxy list, and the
  // program for telnet, rlogin and tn3270 links (a command line whose first "%s" is
  // the host and second the user; empty: such links explain how to connect).
  std::string proxy;
  std::string no_proxy;
  std::string telnet_program;

  // [Settings]
  std::uint32_t anchor_color = Rgb(0, 0, 255);            // Anchor Color
  std::uint32_t anchor_color_visited = Rgb(0, 128, 128);  // Anchor Color Visited
  bool maximized = false;                                 // Maximized

  // [Styles]
  std::string default_style_sheet = "JapaneseMSMedium";  // Default_Style_Sheet

  // [Document Caching] Number, [Image Caching] Number
  int document_cache_number = 20;
  int image_cache_number = 25;
  // [Image Caching] Memory: megabytes of pixels and files the image cache keeps;
  // Colour_Cube: pictures are dithered to the 216-colour cube, for 256-colour
  // displays.
  int image_cache_memory_mb = 128;
  bool image_colour_cube = false;

  // [Document Windows]; x < 0 means "let the window system place it".
  int window_width = 500;
  int window_height = 400;
  int window_x = -1;
  int window_y = 0;

  // [PageSetup]; margins in the user's unit (inches or centimetres).
  double image_zoom = 70;
  double margin_left = 0.75;
  double margin_right = 0.75;
  double margin_top = 0.75;
  double margin_bottom = 0.75;
  std::string header_left = "&w";
  std::string header_right = "Page &p of &P";
  std::string footer_left = "&D";
  std::string footer_right = "&t";

  // [Custom_URL_Menu]
  bool custom_url_menu_enabled = false;  // Enable
  std::string custom_url_menu_name = "URL";
  std::vector<CustomUrlEntry> custom_url_menu;  // at most 32 entries

  // [Main] Vandrel, Vandrel_Count: custom busy-animation frames
  std::string vandrel;
  int vandrel_count = 16;
};

// The program's preferences record.
Preferences& Prefs();

}  // namespace kv
