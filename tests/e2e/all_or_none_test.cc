// Faults around the files, through the executable. Each fault runs against a directory that
// holds a previous good run's outputs: whatever fails, and however the run is ended, every
// one of them is left byte for byte and time for time as it was, and no temporary file is
// left behind. Also: outputs that would be written over an input or over each other, runs
// side by side on one directory, outputs left alone when unchanged, and the dependency file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace korvane::e2e {
namespace {

namespace fs = std::filesystem;

// Between the two sheets HELLO's English text changes, TITLE goes and BYE comes, so a run on the
// second has new identifiers and texts to write, while the columns, and with them the language
// list, stay the same.
const char kOldSheet[] = "id,en,ja\r\nHELLO,Hi,Yaa\r\nTITLE,Title,Midashi\r\n";
const char kNewSheet[] = "id,en,ja\r\nHELLO,Hello,Yaa\r\nBYE,Bye,Mata\r\n";

struct Mode {
  const char* name;
  std::vector<std::string> flags;
  std::vector<std::string> outputs;
};
// Several tests take kModes[0] to be the binary mode, so the order matters.
const Mode kModes[] = {
    {"binary", {}, {"msg.bin", "msg_id_hash.inc", "msg_lang_hash.inc"}},
    {"source", {"-s"}, {"msg_id.inc", "msg_en.inc", "msg_ja.inc"}},
};

std::vector<std::string> withFlags(const Mode& mode, std::vector<std::string> args) {
  args.insert(args.begin(), mode.flags.begin(), mode.flags.end());
  return args;
}

// Every regular file of a directory (temporary files included) with its bytes and time.
struct State {
  std::map<std::string, std::string> bytes;
  std::map<std::string, fs::file_time_type> times;
  // Since the maps are compared with their keys, a file that appears or goes makes two states
  // differ just as changed bytes or times do. Permissions are not part of a state.
  bool operator==(const State& other) const { return bytes == other.bytes && times == other.times; }
};
State state(const Sandbox& box, const std::string& directory = ".") {
  State result;
  for (const std::string& name : box.files(directory)) {
    const std::string path = directory + "/" + name;
    result.bytes[name] = box.read(path);
    result.times[name] = fs::last_write_time(box.dir() / path);
  }
  return result;
}

// Dates a file a year back, so that a rewrite shows in its time however fast it comes.
void age(const Sandbox& box, const std::string& name) {
  fs::last_write_time(box.dir() / name,
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
}

// The outputs of a good run of kOldSheet, aged, and messages.csv holding kNewSheet.
void previousGoodRun(const Sandbox& box, const Mode& mode) {
  // The outputs must come from the old sheet and be aged before the new sheet goes in, so that the
  // next run has changes to write and a rewrite shows in the times.
  box.write("messages.csv", kOldSheet);
  const auto run = box.run(withFlags(mode, {"messages.csv"}));
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& output : mode.outputs) age(box, output);
  box.write("messages.csv", kNewSheet);
}

std::vector<std::string> temporaryFiles(const Sandbox& box, const std::string& directory = ".") {
  std::vector<std::string> names;
  for (const std::string& name : box.files(directory)) {
    if (name.rfind(".qel-korvane-", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(AllOrNone, AFailingRunLeavesEveryEarlierOutputAsItWas) {
  struct Fault {
    const char* what;
    std::string readOnly;  // an output made read-only first
    long long fileSizeLimit;
    std::map<std::string, std::string> err;  // by mode
  };
  // Each output's message, then the reason, with the output's name.
  auto failure = [](const std::string& output, const std::string& reason) {
    static const std::map<std::string, std::string> messages = {
        {"msg.bin", "Failed to output binary file: "},
        {"msg_id_hash.inc", "Failed to output message identifier hash table: "},
        {"msg_lang_hash.inc", "Failed to output language name hash table: "},
        {"msg_id.inc", "Failed to create message identifier list: "},
        {"msg_en.inc", "Failed to output message table: "},
        {"msg_ja.inc", "Failed to output message table: "},
    };
    return "Error: " + messages.at(output) + "./" + output + "\nError: ./" + output + ": " +
           reason + "\n";
  };
  const std::string tooLarge = fileSizeLimitReason();
  // In source mode one fault yields two failures, since both tables are larger than 40 bytes and
  // both are reported; in binary mode the run is expected to report msg.bin alone.
  std::vector<Fault> faults = {
      // The first output larger than the limit fails: the binary file, or the tables.
      {"a file-size limit",
       "",
       40,
       {{"binary", failure("msg.bin", tooLarge)},
        {"source", failure("msg_en.inc", tooLarge) + failure("msg_ja.inc", tooLarge)}}},
  };
  // A read-only output fails the run only when its bytes would change (the language list,
  // which stays, is left to ReadOnlyOutputs).
  const std::string readOnly =
      "the file is read-only (checked in but not opened for edit, for example) and its "
      "content would change";
  // Adds one read-only fault for each output that the new sheet changes: two in binary mode and
  // three in source mode. Each has an expected message only for its own mode.
  for (const Mode& mode : kModes) {
    for (const std::string& output : mode.outputs) {
      if (output == "msg_lang_hash.inc") continue;
      faults.push_back({"read-only", output, 0, {{mode.name, failure(output, readOnly)}}});
    }
  }
  for (const Mode& mode : kModes) {
    for (const Fault& fault : faults) {
      if (fault.err.count(mode.name) == 0) continue;
      SCOPED_TRACE(std::string(mode.name) + ": " + fault.what + " " + fault.readOnly);
      Sandbox box;
      previousGoodRun(box, mode);
      if (!fault.readOnly.empty()) {
        fs::permissions(box.dir() / fault.readOnly,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      }
      const State before = state(box);
      const auto run = box.run(withFlags(mode, {"messages.csv"}), {}, fault.fileSizeLimit);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, nl(fault.err.at(mode.name)));
      EXPECT_TRUE(state(box) == before);
      EXPECT_TRUE(temporaryFiles(box).empty());
    }
  }
}

TEST(AllOrNone, AReadOnlyDirectoryFailsTheRunAtItsFirstOutput) {
  if (geteuid() == 0) GTEST_SKIP() << "a read-only directory does not stop the superuser";
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    Sandbox box;
    previousGoodRun(box, mode);
    const State before = state(box);
    // Read and search permission let the tool read the sheet but create no file in the directory.
    // The state is taken before this, and the full permissions come back after the run, before the
    // files are looked at again.
    fs::permissions(box.dir(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto run = box.run(withFlags(mode, {"messages.csv"}));
    fs::permissions(box.dir(), fs::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(state(box) == before);
  }
}

// A sheet large enough that the binary file takes a while to write.
std::string largeSheet() {
  // Each record has a distinct identifier and two texts of 60 letters, which makes about 16 MB in
  // all. The first record's English text starts at offset 20: 10 bytes of header line, 9 of
  // MESSAGE_0 and a comma.
  std::string sheet = "id,en,ja\r\n";
  const std::string text(60, 't');
  for (int i = 0; i < 120000; ++i) {
    sheet += "MESSAGE_" + std::to_string(i) + "," + text + "," + text + "\r\n";
  }
  return sheet;
}

TEST(AllOrNone, ASignalDuringTheWriteLeavesTheEarlierOutputs) {
  if (onWindows()) GTEST_SKIP() << "signals are POSIX";
  const std::string sheet = largeSheet();
  // SIGTERM, SIGINT and SIGHUP can be handled by a process, which can then tidy up before it ends;
  // SIGKILL cannot be caught, so a temporary file may remain after it.
  const struct {
    const char* what;
    int signal;
    bool cleaned;  // the tool could remove its temporary file
  } cases[] = {
      {"SIGTERM", SIGTERM, true},
      {"SIGINT", SIGINT, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGKILL", SIGKILL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    previousGoodRun(box, kModes[0]);
    box.write("messages.csv", sheet);
    // Caught in the middle of writing when its temporary file is there; a run that
    // finished first is tried again.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      // Taken anew for each attempt, because a run that finished has already replaced the outputs
      // of the good run.
      const State before = state(box);
      // The callback marks the moment for the signal: a temporary file in the directory means that
      // output is being written.
      const auto run = box.runAndSignal(
          {"messages.csv"}, [&box] { return !temporaryFiles(box).empty(); }, c.signal);
      if (run.status == 0) continue;
      caught = true;
      // A process ended by a signal is reported the way shells do it, so SIGTERM, 15, gives 143
      // and SIGKILL, 9, gives 137.
      EXPECT_EQ(run.status, 128 + c.signal);
      State after = state(box);
      // After SIGKILL the leftover temporary files are dropped from both maps, as a name left in
      // either would make the states differ. The other files must still match.
      if (!c.cleaned) {
        for (const std::string& name : temporaryFiles(box)) {
          after.bytes.erase(name);
          after.times.erase(name);
        }
      }
      EXPECT_TRUE(after == before);
      if (c.cleaned) {
        EXPECT_TRUE(temporaryFiles(box).empty());
      }
    }
    EXPECT_TRUE(caught) << "every run finished before the signal";
  }
}

TEST(AllOrNone, ASheetChangedDuringTheRunFailsIt) {
  const std::string sheet = largeSheet();
  std::string other = sheet;
  // Offset 20 is the first letter of the first record's English text, so t becomes X: the sheet
  // stays well formed and keeps its size, which therefore gives nothing away.
  other[20] = 'X';
  const struct {
    const char* what;
    std::string bytes;  // what the sheet holds from the moment the outputs are written
  } cases[] = {
      {"rewritten with other bytes of the same size", other},
      {"cut to half its size", sheet.substr(0, sheet.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    previousGoodRun(box, kModes[0]);
    bool changed = false;
    for (int attempt = 0; attempt < 5 && !changed; ++attempt) {
      // An attempt starts from the full sheet. The state is taken after this write and inside the
      // loop, as an earlier attempt may have finished and replaced the outputs.
      box.write("messages.csv", sheet);
      State before = state(box);
      // The signal passed is 0, which in POSIX delivers nothing: the run goes on to its own end,
      // and the status checked below is the tool's own.
      const auto run = box.runAndSignal(
          {"messages.csv"},
          [&] {
            // The sheet is left alone until a temporary file shows that the outputs are being
            // written; an earlier change could pass for the sheet the run was given from the
            // start.
            if (temporaryFiles(box).empty()) return false;
            box.write("messages.csv", c.bytes);
            changed = true;
            return true;
          },
          0);
      if (!changed) continue;
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, nl("Error: Failed to read CSV file: messages.csv\n"
                            "Error: The sheet changed while it was read.\n"));
      State after = state(box);
      for (State* s : {&before, &after}) {
        s->bytes.erase("messages.csv");
        s->times.erase("messages.csv");
      }
      EXPECT_TRUE(after == before);
    }
    EXPECT_TRUE(changed) << "every run finished before the sheet could be changed";
  }
}

TEST(AllOrNone, NoOutputIsAnInputOrAnotherOutput) {
  // A file entry is a name and its bytes, unless the name starts with @link or @hard: then the
  // rest of the name is a link to make and the second string is its target. posixOnly comes last
  // with a default, so only the link cases state it.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // in order of making
    std::vector<std::string> args;
    std::string err;
    bool posixOnly = false;
  };
  const std::string sheet = "id,en\r\nHELLO,Hi\r\n";
  // The clash may be hidden behind another spelling of the path: out/../sheet.csv is sheet.csv,
  // and in the two link cases msg.bin leads to messages.csv, so comparing path texts would miss
  // them. In the b.h case the copy of a.h would overwrite a file that is itself still to be
  // replaced.
  const std::vector<Case> cases = {
      {"a sheet named like a hash list",
       {{"msg_id_hash.inc", sheet}},
       {"msg_id_hash.inc"},
       "Error: Failed to output message identifier hash table: ./msg_id_hash.inc\n"
       "Error: It is the sheet of this run: msg_id_hash.inc\n"},
      {"a copy named after the sheet",
       {{"sheet.csv", sheet}, {"a.h", "$OUTPUT_NAME:../sheet.csv$\n$ID_LIST$\n"}},
       {"-o", "out", "--replace", "a.h", "sheet.csv"},
       "Error: Failed to write file: out" + sep() +
           "../sheet.csv\n"
           "Error: It is the sheet of this run: sheet.csv\n"},
      {"a copy named like the binary file",
       {{"messages.csv", sheet}, {"a.h", "$OUTPUT_NAME:msg.bin$\n$ID_LIST$\n"}},
       {"--replace", "a.h", "messages.csv"},
       "Error: Failed to write file: ./msg.bin\n"
       "Error: It is another output of this run: ./msg.bin\n"},
      {"a copy named like the next file to replace",
       {{"messages.csv", sheet}, {"a.h", "$OUTPUT_NAME:b.h$\n$ID_LIST$\n"}, {"b.h", "$ID_LIST$\n"}},
       {"--replace", "a.h", "--replace", "b.h", "messages.csv"},
       "Error: Failed to write file: ./b.h\n"
       "Error: It is a file to replace of this run: b.h\n"},
      {"a metrics file named like a hash list",
       {{"messages.csv", sheet}, {"msg_lang_hash.inc", fontFile({'H', 'i'})}},
       {"-m", "msg_lang_hash.inc", "messages.csv"},
       "Error: Failed to output language name hash table: ./msg_lang_hash.inc\n"
       "Error: It is the metrics file of this run: msg_lang_hash.inc\n"},
      {"a dependency file named like the sheet",
       {{"messages.csv", sheet}},
       {"--depfile", "messages.csv", "messages.csv"},
       "Error: Failed to output dependency file: messages.csv\n"
       "Error: It is the sheet of this run: messages.csv\n"},
      {"a binary file linked to the sheet",
       {{"messages.csv", sheet}, {"@link msg.bin", "messages.csv"}},
       {"messages.csv"},
       "Error: Failed to output binary file: ./msg.bin\n"
       "Error: It is the sheet of this run: messages.csv\n",
       true},
      {"a binary file that is the sheet under a second name",
       {{"messages.csv", sheet}, {"@hard msg.bin", "messages.csv"}},
       {"messages.csv"},
       "Error: Failed to output binary file: ./msg.bin\n"
       "Error: It is the sheet of this run: messages.csv\n",
       true},
  };
  for (const Case& c : cases) {
    if (c.posixOnly && onWindows()) continue;
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.mkdir("out");
    for (const auto& [name, bytes] : c.files) {
      if (name.rfind("@link ", 0) == 0) {
        // Both prefixes are six characters long, so substr(6) of "@link msg.bin" is msg.bin. The
        // target stays relative, since a symbolic link is resolved from the directory that holds
        // it; the hard link below needs the full path.
        fs::create_symlink(bytes, box.dir() / name.substr(6));
      } else if (name.rfind("@hard ", 0) == 0) {
        fs::create_hard_link(box.dir() / bytes, box.dir() / name.substr(6));
      } else {
        box.write(name, bytes);
      }
    }
    const State before = state(box);
    const State beforeOut = state(box, "out");
    const auto run = box.run(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, nl(c.err));
    EXPECT_TRUE(state(box) == before);
    EXPECT_TRUE(state(box, "out") == beforeOut);
  }
}

TEST(AllOrNone, ADeviceToReplaceIsRefusedEvenWithLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not start under an address-space limit";
#endif
  if (onWindows()) GTEST_SKIP() << "/dev/zero and address-space limits are POSIX";
  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
  // /dev/zero has no end, so a tool that tried to read it would run into one of these two limits
  // instead of giving the message expected below. The memory limit is 64 MiB, 67108864 bytes.
  box.limitMemory(64ll << 20);
  box.limitTime(20);
  const auto run = box.run({"--replace", "/dev/zero", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Error: Failed to read file: /dev/zero\n"
            "Error: /dev/zero: a device, not a regular file\n");
  EXPECT_EQ(box.files(), (std::vector<std::string>{"messages.csv"}));
}

TEST(AllOrNone, RunningOutOfMemoryInTheReplacePassIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not start under an address-space limit";
#endif
  if (onWindows()) GTEST_SKIP() << "address-space limits are POSIX";
  Sandbox box;
  box.write("messages.csv", "id,en\r\nHELLO,Hi\r\n");
  // One line longer than the memory the run may have.
  box.write("huge.h", std::string(size_t{80} << 20, 'x'));
  box.limitMemory(64ll << 20);
  const auto run = box.run({"--replace", "huge.h", "messages.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: There is not enough memory.\n");
  EXPECT_EQ(box.files(), (std::vector<std::string>{"huge.h", "messages.csv"}));
}

// A sheet of its own for each of the two runs, large enough that they overlap.
std::string concurrentSheet(char text) {
  std::string sheet = "id,en,ja\r\n";
  for (int i = 0; i < 3000; ++i) {
    // Sheet a counts from ID_0 up to ID_2999 and sheet b from ID_3000 down to ID_1. Most
    // identifiers are shared but stand in another order with other texts, so a file mixed from
    // both runs matches neither run's own output.
    sheet += "ID_" + std::to_string(text == 'a' ? i : 3000 - i) + "," + std::string(30, text) +
             "," + std::string(20, text) + "\r\n";
  }
  return sheet;
}

TEST(AllOrNone, RunsSideBySideOnOneDirectoryEachLeaveWholeFiles) {
  const char* names[] = {"a.csv", "b.csv"};
  // What each run alone writes.
  std::map<std::string, std::string> alone[2];
  for (int k = 0; k < 2; ++k) {
    Sandbox box;
    box.write(names[k], concurrentSheet(k == 0 ? 'a' : 'b'));
    ASSERT_EQ(box.run({names[k]}).status, 0);
    for (const std::string& output : kModes[0].outputs) alone[k][output] = box.read(output);
  }
  Sandbox box;
  for (int k = 0; k < 2; ++k) box.write(names[k], concurrentSheet(k == 0 ? 'a' : 'b'));
  for (int pair = 0; pair < 20; ++pair) {
    SCOPED_TRACE(pair);
    e2e::Run runs[2];
    // The two runs write different elements of runs, and the join comes before either is checked,
    // so no lock is needed.
    std::thread first([&] { runs[0] = box.run({names[0]}); });
    runs[1] = box.run({names[1]});
    first.join();
    EXPECT_EQ(runs[0].status, 0) << runs[0].err;
    EXPECT_EQ(runs[1].status, 0) << runs[1].err;
    for (const std::string& output : kModes[0].outputs) {
      const std::string bytes = box.read(output);
      // The check is made file by file: one output may come from run a and the next from run b, as
      // long as neither holds parts of both.
      EXPECT_TRUE(bytes == alone[0][output] || bytes == alone[1][output]) << output;
    }
    EXPECT_TRUE(temporaryFiles(box).empty());
  }
}

TEST(Unchanged, OutputsThatWouldNotChangeKeepTheirTimes) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    Sandbox box;
    box.write("messages.csv", kOldSheet);
    ASSERT_EQ(box.run(withFlags(mode, {"messages.csv"})).status, 0);
    for (const std::string& output : mode.outputs) age(box, output);
    const State before = state(box);
    // The outputs of either mode that contain Japanese texts: msg.bin in binary mode, msg_ja.inc
    // in source mode. The identifier and language lists and msg_en.inc are expected to stay.
    const std::set<std::string> holding = {"msg.bin", "msg_ja.inc"};
    // The same sheet again: nothing changes, not even a time.
    const auto again = box.run(withFlags(mode, {"messages.csv"}));
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(state(box) == before);
    // One Japanese text changed: only what holds it is written, with the permissions of
    // the file it replaces.
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write;
    for (const std::string& output : holding) {
      // Only one of the two names exists in a given mode. Owner-only permissions are set so that
      // it shows if the replacing file takes other ones.
      if (box.exists(output)) fs::permissions(box.dir() / output, kept);
    }
    box.write("messages.csv", "id,en,ja\r\nHELLO,Hi,Yoo\r\nTITLE,Title,Midashi\r\n");
    const State edited = state(box);
    ASSERT_EQ(box.run(withFlags(mode, {"messages.csv"})).status, 0);
    const State after = state(box);
    for (const std::string& output : mode.outputs) {
      const bool holds = holding.count(output) != 0;
      EXPECT_EQ(after.times.at(output) != edited.times.at(output), holds) << output;
      EXPECT_EQ(after.bytes.at(output) != edited.bytes.at(output), holds) << output;
      if (holds && !onWindows()) {
        EXPECT_EQ(fs::status(box.dir() / output).permissions(), kept) << output;
      }
    }
    EXPECT_TRUE(temporaryFiles(box).empty());
  }
}

// The words of a dependency file's rule, read as make reads them: targets before the colon,
// prerequisites after it.
struct Rule {
  std::vector<std::string> targets;
  std::vector<std::string> prerequisites;
};
Rule readRule(const std::string& text) {
  Rule rule;
  bool afterColon = false;
  std::string word;
  auto endWord = [&] {
    if (word.empty()) return;
    (afterColon ? rule.prerequisites : rule.targets).push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // A backslash before a line break continues the rule on the next line and ends the word. One
    // extra character is skipped for LF and two for CR LF; the length test keeps the latter within
    // the text.
    if (c == '\\' && (next == '\n' || (next == '\r' && i + 2 < text.size()))) {
      endWord();
      i += next == '\r' ? 2 : 1;
    } else if (c == '\\' && (next == ' ' || next == '#' || next == ':' || next == '\t')) {
      word += next;
      ++i;
    } else if (c == '$' && next == '$') {
      word += '$';
      ++i;
    } else if (c == ':' && !afterColon && (next == ' ' || next == '\n' || next == '\r')) {
      // A colon separates only when a space or line end follows, so that the one in a drive path
      // such as C:\out stays in the word.
      endWord();
      afterColon = true;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      endWord();
    } else {
      word += c;
    }
  }
  endWord();
  return rule;
}

TEST(Depfile, NamesEveryOutputAndEveryInputAndIsWrittenOnEverySuccess) {
  Sandbox box;
  box.mkdir("out dir");
  box.write("my sheet #1$.csv", "id,en\r\nHELLO,Hi\r\n");
  box.write("a b.h", "$ID_LIST$\n");
  box.write("c.h", "$OUTPUT_NAME:c#d.h$\n$LANGUAGE_LIST$\n");
  const std::vector<std::string> args = {"-o",        "out dir",   "--replace",
                                         "a b.h",     "--replace", "c.h",
                                         "--depfile", "deps.d",    "my sheet #1$.csv"};
  const auto run = box.run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(nl("Output dependency file: deps.d\n")), std::string::npos);
  const Rule rule = readRule(box.read("deps.d"));
  const std::string dir = "out dir" + sep();
  // The rule is expected to list the copies after the binary file, in the order of the --replace
  // options, and neither a hash list nor the dependency file itself.
  EXPECT_EQ(rule.targets,
            (std::vector<std::string>{dir + "msg.bin", dir + "a b.h", dir + "c#d.h"}));
  EXPECT_EQ(rule.prerequisites, (std::vector<std::string>{"my sheet #1$.csv", "a b.h", "c.h"}));

  // Written again when nothing else is, so that make sees the step done.
  age(box, "deps.d");
  age(box, "out dir/msg.bin");
  const State outputs = state(box, "out dir");
  const auto before = fs::last_write_time(box.dir() / "deps.d");
  ASSERT_EQ(box.run(args).status, 0);
  EXPECT_TRUE(state(box, "out dir") == outputs);
  EXPECT_NE(fs::last_write_time(box.dir() / "deps.d"), before);
}

// The source output writes its tables side by side; the file lists them in column order
// on every run, so that its bytes do not change from one run to the next.
TEST(Depfile, ListsTheMessageTablesInColumnOrder) {
  Sandbox box;
  box.mkdir("out");
  const std::string dir = "out" + sep();
  std::string sheet = "id";
  std::vector<std::string> expected = {dir + "msg_id.inc"};
  // Twelve columns are enough to tell column order from name order: sorted by name, l10 and l11
  // would come before l2.
  for (int l = 0; l < 12; ++l) {
    sheet += ",l" + std::to_string(l);
    expected.push_back(dir + "msg_l" + std::to_string(l) + ".inc");
  }
  sheet += "\r\nHELLO";
  for (int l = 0; l < 12; ++l) sheet += ",t" + std::to_string(l);
  box.write("sheet.csv", sheet + "\r\n");
  // The first run creates the tables and the later ones find them unchanged, so the order is
  // checked in both situations.
  for (int run = 0; run < 4; ++run) {
    ASSERT_EQ(box.run({"-s", "-o", "out", "--depfile", "deps.d", "sheet.csv"}).status, 0);
    EXPECT_EQ(readRule(box.read("deps.d")).targets, expected) << run;
  }
}

TEST(Depfile, APathWithALineBreakFailsTheRun) {
  if (onWindows()) GTEST_SKIP() << "Windows file names hold no line breaks";
  Sandbox box;
  box.write("two\nlines.csv", "id,en\r\nHELLO,Hi\r\n");
  // A line break is valid in a POSIX file name, yet it would end the rule in the dependency file,
  // so the run is expected to fail and not list a broken path.
  const auto run = box.run({"--depfile", "deps.d", "two\nlines.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Error: Failed to output dependency file: deps.d\n"
            "Error: A path with a line break cannot be listed in the dependency file: "
            "two\nlines.csv\n");
  // Neither deps.d nor msg.bin is there: a fault in the dependency file holds back the other
  // outputs too.
  EXPECT_EQ(box.files(), (std::vector<std::string>{"two\nlines.csv"}));
}

}  // namespace
}  // namespace korvane::e2e
