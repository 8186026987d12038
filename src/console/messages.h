#pragma once
// The console message catalog: every text the tool shows, in English and Japanese.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/format.h"

namespace korvane {

// 1 when console messages are shown in Japanese; set once, before the command line is read.
extern int japaneseMessages;

// Message numbers used by more than one file.
enum MessageId : int {
  kMsgExecuteReplace = 0,
  kMsgBuildMessagePoolFailed = 1,
  kMsgBuildOffsetPoolFailed = 2,
  kMsgCreateIdentifierListFailed = 3,
  kMsgOpenFileFailed = 4,
  kMsgOutputBinaryFailed = 5,
  kMsgOutputLanguageHashFailed = 6,
  kMsgOutputIdentifierHashFailed = 7,
  kMsgReadCsvFailed = 8,
  kMsgReadFileFailed = 9,
  kMsgReadFontMetricsFailed = 10,
  kMsgNotFontMetrics = 11,
  kMsgHashCollision = 12,
  kMsgUsage = 13,
  kMsgNoInputFile = 14,
  kMsgInvalidHashSeed = 15,
  kMsgLanguageNotFound = 16,
  kMsgMultipleInputFiles = 17,
  kMsgNoReplacement = 18,
  kMsgOutputNameMissing = 19,
  kMsgSourceNoIndexed = 20,
  kMsgCommandNotForBinary = 21,
  kMsgCommandNotForSource = 22,
  kMsgOutputBinary = 23,
  kMsgBufferOverflow = 24,
  kMsgOutputLanguageList = 25,
  kMsgOutputIdentifierList = 26,
  kMsgOutputMessageTable = 27,
  kMsgParameterMissing = 28,
  kMsgSucceeded = 29,
  kMsgUnknownCommand = 30,
  kMsgUnknownCondition = 31,
  kMsgUnregisteredCharacter = 32,
  kMsgUnsupportedRevision = 33,
  kMsgUsingHashSeed = 34,
  kMsgUsingMetrics = 35,
  kMsgOutputMessageTableFailed = 36,
  kMsgWriteFileFailed = 37,
  kMsgLanguageNotFileName = 38,
  kMsgGlyphNotStorable = 39,

  // Why and where a run failed (40 to 79).
  kMsgLocated = 40,
  kMsgWithCell = 41,
  kMsgWithHeaderCell = 42,
  kMsgSheetTextAfterQuote = 43,
  kMsgSheetUnclosedQuote = 44,
  kMsgSheetLoneCr = 45,
  kMsgSheetIllFormed = 46,
  kMsgHintShiftJis = 47,
  kMsgHintEncoding = 48,
  kMsgSheetTooLarge = 49,
  kMsgFileReason = 50,
  kMsgErrorNotFound = 51,
  kMsgErrorPermission = 52,
  kMsgErrorIsDirectory = 53,
  kMsgErrorNoSpace = 54,
  kMsgErrorTooLarge = 55,
  kMsgErrorReadOnly = 56,
  kMsgErrorNotDirectory = 57,
  kMsgErrorNameTooLong = 58,
  kMsgErrorNotRegular = 59,
  kMsgErrorInputOutput = 60,
  kMsgCollidingRow = 61,
  kMsgSeedResolves = 62,
  kMsgNoSeedResolves = 63,
  kMsgNotAnOption = 64,
  kMsgTwoInputFiles = 65,
  kMsgHashSeedRest = 66,
  kMsgCharacterInText = 67,
  kMsgMissingCharacters = 68,
  kMsgMissingCharacter = 69,
  kMsgUnclosedCommand = 70,
  kMsgNoLanguageColumn = 71,
  kMsgSeparatorHint = 72,

  // Faults around the files (80 to 99).
  kMsgIsTheSheet = 80,
  kMsgIsTheMetricsFile = 81,
  kMsgIsAFileToReplace = 82,
  kMsgIsAnotherOutput = 83,
  kMsgIsNamedPipe = 84,
  kMsgIsSocket = 85,
  kMsgIsDevice = 86,
  kMsgSheetChanged = 88,
  kMsgOutOfMemory = 89,
  kMsgNotPutInPlace = 90,

  // The sheet's mistakes (100 to 139).
  kMsgCheckDuplicateIdentifier = 100,
  kMsgCheckIdentifierControl = 101,
  kMsgCheckLanguageControl = 102,
  kMsgCheckCommentEnd = 103,
  kMsgCheckSameTableFile = 104,
  kMsgCheckSameLanguage = 105,
  kMsgCheckIdentifierNotC = 106,
  kMsgCheckLanguageNotC = 107,
  kMsgCheckIdentifierSpace = 108,
  kMsgCheckLanguageSpace = 109,
  kMsgCheckMalformedPlaceholder = 110,
  kMsgCheckArgumentsDiffer = 111,
  kMsgCheckEmptyText = 112,
  kMsgCheckMoreLikeThis = 113,
  kMsgStrictFailed = 114,
  kMsgStatistics = 115,
  kMsgCheckSummary = 116,
  kMsgShiftJisUnmapped = 117,
  kMsgUnknownSheetEncoding = 118,
  kMsgCheckNoArguments = 119,

  // The application's build (140 to 159).
  kMsgOutputDepfile = 140,
  kMsgOutputDepfileFailed = 141,
  kMsgDepfileLineBreak = 142,
  kMsgListLineBreak = 143,
  kMsgListNotWritten = 144,

  // Spreadsheet sheets: their places and formats (160 to 179).
  kMsgLocatedSheetCell = 160,
  kMsgLocatedSheetHeaderCell = 161,
  kMsgNoSpreadsheetSupport = 162,
  kMsgWorksheetNotFound = 163,
  kMsgWorksheetWithCsv = 164,
  kMsgCsvOptionWithSpreadsheet = 165,
  kMsgNotASpreadsheet = 166,
  kMsgCsvOnlyBuild = 167,

  // The ZIP container of a spreadsheet (180 to 199).
  kMsgZipNotZip = 180,
  kMsgZipDamaged = 181,
  kMsgZipSplit = 182,
  kMsgZipEncrypted = 183,
  kMsgZipUnknownMethod = 184,
  kMsgZipEntryTooLarge = 185,
  kMsgZipEntryDamaged = 186,

  // Cell values of a spreadsheet (200 to 219).
  kMsgCellFormattedNumber = 200,
  kMsgCellFormulaWithoutValue = 201,
  kMsgCellErrorValue = 202,
  kMsgCellReferenceBeyondLimits = 203,
  kMsgSheetGridTooLarge = 204,
  kMsgSpreadsheetDamaged = 205,

  // Field separators (220 to 239).
  kMsgOtherSeparator = 220,
  kMsgSeparatorTabs = 221,
  kMsgUnknownSeparator = 222,

  // What a run would write (240 to 259).

  // The sheet's own '#' columns, length limits, the character list, the pseudo-language
  // (260 to 299).
  kMsgOutputCharacterList = 260,
  kMsgOutputCharacterListFailed = 261,
  kMsgTextTooLong = 262,
  kMsgBadLimit = 263,
  kMsgLimitNoLanguage = 264,
  kMsgLimitTwice = 265,
  kMsgLimitEveryLanguage = 266,
  kMsgPseudoLanguageIsColumn = 267,
  kMsgCharactersLanguageUnknown = 268,
  kMsgKindBadLimit = 269,
  kMsgKindTextTooLong = 270,

  // Exchange files for translators: export and import (300 to 339).
  kMsgExchangeFault = 300,
  kMsgExchangeFaultAt = 301,
  kMsgExchangeNotUtf8 = 302,
  kMsgXliffNotWellFormed = 303,
  kMsgXliffVersion = 304,
  kMsgExchangeNoLanguage = 305,
  kMsgPoSyntax = 306,
  kMsgPoCharset = 307,
  kMsgExchangeUnknownLanguage = 308,
  kMsgImportUnknownUnit = 309,
  kMsgImportPlaceholders = 310,
  kMsgImportTooLong = 311,
  kMsgImportOlderSource = 312,
  kMsgImportSummary = 313,
  kMsgImportCannotEncode = 314,
  kMsgImportSpreadsheet = 315,
  kMsgExportNonXml = 316,
  kMsgOutputExchangeFailed = 317,
  kMsgOutputSheetFailed = 318,
  kMsgNoExchangeSupport = 319,
  kMsgUnknownXliffVersion = 320,
  kMsgExportWithImport = 321,
  kMsgIsAFileToImport = 322,
  kMsgImportUnitsLeft = 323,
  kMsgImportOptionWithoutImport = 324,
  kMsgImportReadFailed = 325,
  kMsgImportSheetChanged = 326,
  kMsgOutputExchangeFile = 327,
  kMsgOutputSheet = 328,
  kMsgExchangeLanguageName = 329,

  // A team's daily workflow: options, build steps, checks' small things (340 to 369).
  kMsgDidYouMean = 340,
  kMsgOptionJoinedToValue = 341,
  kMsgCheckEmptyFirstText = 342,
  kMsgCheckIdentifierBreaks = 343,
  kMsgCheckLanguageBreaks = 344,
  kMsgCheckReplacedCopies = 345,
  kMsgCheckMoreOfKind = 346,
  kMsgKindIdentifierControl = 347,
  kMsgKindLanguageControl = 348,
  kMsgKindCommentEnd = 349,
  kMsgKindDuplicateIdentifier = 350,
  kMsgKindSameTableFile = 351,
  kMsgKindSameLanguage = 352,
  kMsgKindIdentifierNotC = 353,
  kMsgKindLanguageNotC = 354,
  kMsgKindIdentifierSpace = 355,
  kMsgKindLanguageSpace = 356,
  kMsgKindMalformedPlaceholder = 357,
  kMsgKindArgumentsDiffer = 358,
  kMsgKindEmptyFirstText = 359,
  kMsgKindEmptyText = 360,

  // Outputs, their directories, locks, signals and replace files (370 to 399).
  kMsgErrorReadOnlyFile = 370,
  kMsgErrorNoOutputDirectory = 371,
  kMsgErrorLinkLoop = 372,
  kMsgErrorTooManyOpenFiles = 373,
  kMsgErrorInvalidArgument = 374,
  kMsgErrorBusy = 375,
  kMsgErrorQuota = 376,
  kMsgErrorExists = 377,
  kMsgOutputNameControl = 378,
  kMsgCopyIsPipe = 379,
  kMsgCopiesMeet = 380,
  kMsgEmptyPrefix = 381,

  // Reading faults, limits and memory, the inspector's run (400 to 429).
  kMsgNulInSheet = 400,
  kMsgNulPadding = 401,
  kMsgNulInCell = 402,
  kMsgNulEndsCell = 403,
  kMsgOdsRepeatsTooMany = 404,
  kMsgUnstorableRest = 405,
  kMsgSeedSearchSkipped = 406,

  // Speed (430 to 439).
};

// The console text of a message with its arguments, in the chosen language and converted
// for the console's code page. Never fails.
std::string getMessage(int number, const std::vector<FormatArg>& args = {});
// The same for a given language choice and code page (what the catalog does on every call).
std::string getMessage(int number, const std::vector<FormatArg>& args, bool japanese, int codePage);

// One message of a catalog, in both console languages (UTF-8).
struct CatalogText {
  const char* english;
  const char* japanese;
};

// getMessage over another program's catalog of `count` messages, by the same rules: the
// chosen language, the same placeholders, the same console conversion and fallback.
std::string getCatalogMessage(const CatalogText* catalog, size_t count, int number,
                              const std::vector<FormatArg>& args = {});
// The same for a given language choice and code page.
std::string getCatalogMessage(const CatalogText* catalog, size_t count, int number,
                              const std::vector<FormatArg>& args, bool japanese, int codePage);

// Sets japaneseMessages from the user's language and the console's code page, as a program
// of this project does once before it reads its command line.
void chooseMessageLanguage();

// When true, printInfo prints nothing; warnings and errors are printed still. Set once by
// a program of this project after it has read its command line.
extern bool quietInfo;

// Writes a text and a line feed to standard output, unless quietInfo is set.
void printInfo(std::string_view text);
// Writes "Warning: " and the text to standard error.
void printWarning(std::string_view text);
// Writes "Error: " and the text to standard error.
void printError(std::string_view text);

}  // namespace korvane
