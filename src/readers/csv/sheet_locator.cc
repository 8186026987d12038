// The sheet grammar (csv_grammar.h) walked one character at a time with the place of every
// character in hand. The parsers know no lines or columns, and should not: counting them
// would slow every clean run for the sake of the rare report. So a report walks the text
// again here, by the same grammar, and the first fault it meets is the one the parser
// stopped at, or one before it: the parser's UTF-8 form checks the whole text's encoding
// before its grammar.

#include "readers/csv/sheet_locator.h"

#include <algorithm>

#include "console/messages.h"

namespace korvane {

namespace {

// One character read, with where it stands.
struct Character {
  uint32_t value = 0;
  uint64_t offset = 0;
  SheetPlace place;
};

// A reader that counts lines and columns as it goes.
class Cursor {
 public:
  explicit Cursor(CharacterReader text) : reader_(text) {}

  Character read() {
    Character c;
    c.offset = reader_.position;
    c.place = next_;
    c.value = readCodePoint(reader_);
    if (c.value == kCsvLf) {
      ++next_.line;
      next_.column = 1;
    } else if (c.value != 0 && (c.value & InvalidCharacter) == 0) {
      ++next_.column;
    }
    return c;
  }
  // The place of the character about to be read.
  const SheetPlace& next() const { return next_; }
  uint64_t position() const { return reader_.position; }
  const CharacterReader& reader() const { return reader_; }

 private:
  CharacterReader reader_;
  SheetPlace next_;
};

// What the walk hears from the grammar: the cell each field is, onField(cell, place) where
// every field starts (false from it stops the walk), and the first fault into `report`
// when one is given, with the first record's texts that name the fault's column.
template <class OnField>
class Walker {
 public:
  Walker(const Cursor& cursor, OnField& onField, SheetFaultReport* report)
      : cursor_(cursor), onField_(onField), report_(report) {}

  bool startField() {
    if (!onField_(cell_, cursor_.next())) return false;
    if (report_ != nullptr && cell_.row == 0) report_->header.emplace_back();
    return true;
  }
  void append(uint32_t c) {
    if (report_ != nullptr && cell_.row == 0) appendUtf8(report_->header.back(), c);
  }
  void endField(bool endsRecord) {
    if (endsRecord) {
      ++cell_.row;
      cell_.column = 0;
    } else {
      ++cell_.column;
    }
  }
  void fault(SheetFault fault, const Character& at) {
    if (report_ == nullptr) return;
    report_->fault = fault;
    report_->offset = at.offset;
    report_->place = at.place;
    report_->cell = cell_;
    report_->byteCount = 0;
    if (fault != SheetFault::IllFormed) return;
    // The bytes the decoder took as one attempt at a character; a unit cut off by the end
    // of the data is not consumed, so it is what remains.
    const CharacterReader& r = cursor_.reader();
    uint64_t end = cursor_.position() > at.offset ? cursor_.position() : r.size;
    end = std::min(end, at.offset + 4);
    for (uint64_t k = at.offset; k < end; ++k) report_->bytes[report_->byteCount++] = r.data[k];
  }

 private:
  const Cursor& cursor_;
  OnField& onField_;
  SheetFaultReport* report_;
  CellIndex cell_;
};

// Walks the grammar with the place of every character in hand. True at the end of the
// text or when onField stopped it; false at a fault.
template <class OnField>
bool walkSheet(CharacterReader text, const CsvSyntax& syntax, OnField onField,
               SheetFaultReport* report) {
  Cursor cursor(text);
  Walker<OnField> walker(cursor, onField, report);
  return walkCsv(cursor, syntax, walker);
}

}  // namespace

std::string cellReference(int32_t row, int32_t column) {
  // Bijective base 26: A is 1, Z is 26, AA is 27.
  std::string letters;
  for (int64_t n = static_cast<int64_t>(column) + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(static_cast<int64_t>(row) + 1);
}

bool locateCells(CharacterReader text, const CsvSyntax& syntax, const std::vector<CellIndex>& cells,
                 std::vector<SheetPlace>& places) {
  // One walk for all cells: they are visited in sheet order, whatever order they were
  // asked for in.
  std::vector<size_t> order(cells.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  auto before = [](const CellIndex& a, const CellIndex& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return before(cells[a], cells[b]); });
  places.assign(cells.size(), SheetPlace{});
  std::vector<bool> found(cells.size(), false);
  size_t next = 0;
  SheetPlace last;
  walkSheet(
      text, syntax,
      [&](const CellIndex& cell, const SheetPlace& place) {
        last = place;
        while (next < order.size() && before(cells[order[next]], cell)) ++next;  // not a field
        while (next < order.size() && !before(cell, cells[order[next]])) {
          places[order[next]] = place;
          found[order[next]] = true;
          ++next;
        }
        return next < order.size();
      },
      nullptr);
  bool all = true;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (found[k]) continue;
    places[k] = last;
    all = false;
  }
  return all;
}

SheetPlace placeOfOffset(CharacterReader text, uint64_t offset) {
  Cursor cursor(text);
  while (cursor.position() < offset && cursor.position() < text.size) {
    const uint64_t at = cursor.position();
    cursor.read();
    if (cursor.position() == at) break;  // a unit cut off by the end: nothing follows it
  }
  return cursor.next();
}

bool findSheetFault(CharacterReader text, const CsvSyntax& syntax, SheetFaultReport& report) {
  report = SheetFaultReport{};
  return !walkSheet(
      text, syntax, [](const CellIndex&, const SheetPlace&) { return true; }, &report);
}

bool findFirstRecordFault(CharacterReader text, const CsvSyntax& syntax, SheetFaultReport& report) {
  report = SheetFaultReport{};
  return !walkSheet(
      text, syntax, [](const CellIndex& cell, const SheetPlace&) { return cell.row == 0; },
      &report);
}

uint32_t findCharacter(CharacterReader text, uint32_t a, uint32_t b, SheetPlace& place) {
  Cursor cursor(text);
  for (;;) {
    const uint64_t at = cursor.position();
    const Character c = cursor.read();
    if (c.value == a || c.value == b) {
      place = c.place;
      return c.value;
    }
    // The text's end, or a unit cut off by it.
    if (c.value == 0 || cursor.position() == at) return 0;
  }
}

std::string messageText(int number, const std::vector<FormatArg>& args) {
  // Code page 65001 asks for no conversion: the line that holds this text converts it.
  return getMessage(number, args, japaneseMessages == 1, 65001);
}

namespace {

std::string placeReference(const SheetPlace& place) {
  return cellReference(static_cast<int32_t>(place.line - 1),
                       static_cast<int32_t>(place.column - 1));
}

}  // namespace

std::string locatedLine(std::string_view file, const SheetPlace& place, std::string_view reason) {
  if (!place.worksheet.empty()) {
    return getMessage(kMsgLocatedSheetHeaderCell,
                      {argString(file), argString(place.worksheet),
                       argString(placeReference(place)), argString(reason)});
  }
  return getMessage(kMsgLocated, {argString(file), argUInt(place.line), argUInt(place.column),
                                  argString(reason)});
}

std::string cellLine(std::string_view file, const SheetPlace& place, const CellIndex& cell,
                     std::string_view language, std::string_view reason) {
  if (!place.worksheet.empty()) {
    if (language.empty()) return locatedLine(file, place, reason);
    return getMessage(kMsgLocatedSheetCell,
                      {argString(file), argString(place.worksheet),
                       argString(placeReference(place)), argString(language), argString(reason)});
  }
  if (!language.empty()) return locatedLine(file, place, withCell(reason, cell, language));
  return locatedLine(
      file, place,
      messageText(kMsgWithHeaderCell,
                  {argString(reason), argString(cellReference(cell.row, cell.column))}));
}

std::string withCell(std::string_view reason, const CellIndex& cell, std::string_view language) {
  return messageText(
      kMsgWithCell,
      {argString(reason), argString(cellReference(cell.row, cell.column)), argString(language)});
}

}  // namespace korvane
