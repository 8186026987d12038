#pragma once
// The usage text as the tool must print it, line by line with its exact leading spaces, for
// the unit and the end-to-end tests alike.

#include <string>

namespace korvane::test_data {

// One line: its leading spaces and text in English and in Japanese.
struct UsageLine {
  int englishSpaces;
  const char* english;
  int japaneseSpaces;
  const char* japanese;
};

inline const UsageLine kUsage[] = {
    {0, "CSV to message converter", 0, "CSV to メッセージコンバータ"},
    {0, "", 0, ""},
    {0, "Usage:", 0, "使用方法:"},
    {0, "", 0, ""},
    {4, "qel-korvane [CSV-filename]", 4, "qel-korvane [CSV-filename]"},
    {8, "", 8, ""},
    {0, "Options:", 0, "オプション:"},
    {0, "", 0, ""},
    {4, "-o or --output:", 4, "-o or --output:"},
    {8, "Specifies the output directory.", 8, "出力ディレクトリを指定します．"},
    {8, "If not specified, the current directory is specified.", 8, "未指定の場合はカレントディレクトリが指定されます．"},
    {0, "", 0, ""},
    {4, "-p or --prefix:", 4, "-p or --prefix:"},
    {8, "Specifies the prefix of the output file.", 8, "出力ファイルのプリフィックスを指定します．"},
    {8, "If not specified, \"msg\" will be specified.", 8, "未指定の場合は\"msg\"が指定されます．"},
    {0, "", 0, ""},
    {4, "-m or --metrics:", 4, "-m or --metrics:"},
    {8, "Specifies the font metrics file.", 8, "フォントのメトリクスファイルを指定します．"},
    {8, "If specified, indexed strings are output.", 8, "指定した場合はインデックス化した文字列を出力します．"},
    {0, "", 0, ""},
    {4, "-s or --source:", 4, "-s or --source:"},
    {7, "Outputs in source code.", 8, "ソースコードで出力します．"},
    {0, "", 0, ""},
    {4, "-v or --version:", 4, "-v or --version:"},
    {7, "Display the version information and exit.", 8, "バージョン情報を表示して終了します．"},
    {0, "", 0, ""},
    {4, "--help:", 4, "--help:"},
    {7, "Display this help.", 7, "このヘルプを表示します．"},
};

// The whole usage text in one language, lines parted by LF, without a final line feed.
inline std::string usageText(bool japanese) {
  std::string text;
  for (const UsageLine& line : kUsage) {
    if (!text.empty()) text.push_back('\n');
    text.append(static_cast<size_t>(japanese ? line.japaneseSpaces : line.englishSpaces), ' ');
    text.append(japanese ? line.japanese : line.english);
  }
  return text;
}

}  // namespace korvane::test_data
