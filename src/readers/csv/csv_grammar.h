#pragma once
// The CSV grammar of a sheet, in one place: a separator separates fields, CR LF ends a
// record, '"' opens a quoted section in which the separator, CR and LF are ordinary and
// '""' is one quote; the text ends at its end or at its first U+0000, which ends the last
// field and record. A quote opens a section wherever it stands in a field (the text before
// it stays); after the closing quote only another quote, the separator, a line end or the
// text's end may follow. A lone LF is an ordinary character, a lone CR an error.
//
// Unless the sheet's records end with LF: text editors and scripts write LF line ends, and
// the grammar above would read such a sheet as one record and call it a success. The first
// line break outside quotes tells the two kinds apart (endsRecordsWithLf), and a sheet with
// CR LF there reads exactly as above. In an LF sheet an LF outside quotes ends a record as
// CR LF does, and a line break inside a text needs quotes, as in every common CSV reader.
//
// The parse of any encoding through the decoder (csv_parse.cc) and the walks that place
// cells and faults (sheet_locator.cc) both run walkCsv. The UTF-8 parse keeps a copy of
// these rules in bit masks (csv_parse_utf8.cc), since walking them one decoded character
// at a time is several times slower (that file says why the copy is worth it), and
// csv_differential_test.cc holds the two equal.

#include <cstdint>
#include <utility>

#include "sheet/sheet_place.h"
#include "text/decode.h"

namespace korvane {

constexpr uint32_t kCsvQuote = '"';
constexpr uint32_t kCsvComma = ',';
constexpr uint32_t kCsvCr = '\r';
constexpr uint32_t kCsvLf = '\n';

// How a sheet's fields and records end. The separator is none of the quote, CR, LF and NUL.
struct CsvSyntax {
  uint32_t separator = kCsvComma;
  bool lfRecords = false;  // an LF alone ends a record too
};

// Whether the first line break outside quotes in `text` is a lone LF, so that the sheet's
// records end with LF (or CR LF) rather than with CR LF only.
bool endsRecordsWithLf(CharacterReader text);

// Reads `input` by the grammar and tells `sink` what it meets. `input.read()` gives the
// next character as a value whose `value` is what readCodePoint gives (0 at the text's end,
// InvalidCharacter set for bytes that do not decode); the grammar keeps copies of such
// values to name where a fault lies. `sink` hears:
//   startField()          a field starts; false ends the walk there, as a success
//   append(c)             a character of the field's text, its quotes resolved
//   endField(endsRecord)  the field ends, and the record with it when `endsRecord`
//   fault(kind, at)       the text breaks the grammar at the character `at`
// True at the text's end or when the sink stopped the walk; false at a fault.
template <class Input, class Sink>
bool walkCsv(Input& input, const CsvSyntax& syntax, Sink& sink);

namespace csv_grammar {

// How the characters after a field's text end it.
enum class FieldEnd { None, Separator, Record, Text, Fault };

template <class Input, class Sink>
class Walk {
 public:
  Walk(Input& input, const CsvSyntax& syntax, Sink& sink)
      : input_(input), syntax_(syntax), sink_(sink) {}

  bool run() {
    for (;;) {
      if (!sink_.startField()) return true;
      switch (readField()) {
        case FieldEnd::Separator:
          sink_.endField(false);
          break;
        case FieldEnd::Record:
          sink_.endField(true);
          break;
        case FieldEnd::Text:
          sink_.endField(true);
          return true;
        case FieldEnd::None:
        case FieldEnd::Fault:
          return false;
      }
    }
  }

 private:
  using Unit = decltype(std::declval<Input&>().read());

  FieldEnd fault(SheetFault kind, const Unit& at) {
    sink_.fault(kind, at);
    return FieldEnd::Fault;
  }

  // How `c`, met outside quotes, ends the field: None when it does not.
  FieldEnd endAt(const Unit& c) {
    if (c.value == syntax_.separator) return FieldEnd::Separator;
    if (c.value == kCsvCr) {
      // CR ends a record only together with the LF after it.
      if (input_.read().value != kCsvLf) return fault(SheetFault::LoneCr, c);
      return FieldEnd::Record;
    }
    if (c.value == kCsvLf && syntax_.lfRecords) return FieldEnd::Record;
    if (c.value == 0) return FieldEnd::Text;
    return FieldEnd::None;
  }

  FieldEnd readField() {
    for (;;) {
      const Unit c = input_.read();
      if (c.value & InvalidCharacter) return fault(SheetFault::IllFormed, c);
      if (c.value == kCsvQuote) return readQuoted(c);
      const FieldEnd end = endAt(c);
      if (end != FieldEnd::None) return end;
      sink_.append(c.value);
    }
  }

  // The quoted section that `open` opened, to the field's end.
  FieldEnd readQuoted(const Unit& open) {
    for (;;) {
      const Unit q = input_.read();
      if (q.value & InvalidCharacter) return fault(SheetFault::IllFormed, q);
      if (q.value == 0) return fault(SheetFault::UnclosedQuote, open);
      if (q.value != kCsvQuote) {
        sink_.append(q.value);
        continue;
      }
      const Unit after = input_.read();
      if (after.value & InvalidCharacter) return fault(SheetFault::IllFormed, after);
      if (after.value == kCsvQuote) {
        sink_.append(kCsvQuote);
        continue;
      }
      const FieldEnd end = endAt(after);
      return end != FieldEnd::None ? end : fault(SheetFault::TextAfterQuote, after);
    }
  }

  Input& input_;
  const CsvSyntax syntax_;
  Sink& sink_;
};

}  // namespace csv_grammar

template <class Input, class Sink>
bool walkCsv(Input& input, const CsvSyntax& syntax, Sink& sink) {
  return csv_grammar::Walk<Input, Sink>(input, syntax, sink).run();
}

}  // namespace korvane
