#include "platform/workspace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/folder_names.h"
#include "platform/program_error.h"
#include "testing/faulty_file_ops.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so files made by one test are not seen by
// the next.
class WorkspaceTest : public ::testing::Test {
 protected:
  // Gives 0 when nothing was thrown, which no case expects, so a missing error shows up as a
  // mismatch. An exception of another type passes through and fails the test.
  int CodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramError& e) {
      return e.code();
    }
    return 0;
  }
  TempDir temp_;
  // Must stay declared after temp_: members are initialized in declaration order, and this one
  // reads temp_.
  fs::path dir_ = temp_.path();
};

// The folder is empty, so 53 means the name was accepted and only the file was missing, while 52
// means the name itself was refused. The 53 cases mark the edges of the device rule: COM0, COM10,
// CONSOLE and LPT resemble devices but are not ones.
TEST_F(WorkspaceTest, NamesOutsideTheWorkspaceAreRefused) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"../ESCAPE.PAR", 52},
      {"a/b.PAR", 52},
      {"/etc/passwd", 52},
      {"..", 52},
      {"", 52},
      {".PAR", 52},
      {"BAD\x01.PAR", 52},
      {"A*.PAR", 52},
      {"A?B", 52},
      {"X|Y", 52},
      {"Q\"Q", 52},
      {"CON", 52},
      {"nul.par", 52},
      {"Prn.DVT", 52},
      {"aux", 52},
      {"COM1.PAR", 52},
      {"com9", 52},
      {"LPT1.PAR", 52},
      {"lpt9.dlx", 52},
      {"CON .PAR", 52},
      {"\x82T\x82.PAR", 52},          // typed non-ASCII (code page 437)
      {"\xC3\xA9T\xC3\xA9.PAR", 52},  // and UTF-8
      {"DEL\x7F.PAR", 52},
      {"COM0.PAR", 53},
      {"COM10.PAR", 53},
      {"CONSOLE.PAR", 53},
      {"LPT.PAR", 53},
      {"MISSING.PAR", 53},
      {"ok name.par", 53},
      {"Lower.par", 53},
  };
  // 251 letters plus the 4 of ".PAR" make 255, the longest name accepted; one more letter makes
  // 256 and is refused.
  const std::string longest = std::string(251, 'A') + ".PAR";
  Workspace ws(dir_);
  for (const auto& c : cases) EXPECT_EQ(CodeOf([&] { ws.Read(c.name); }), c.code) << c.name;
  EXPECT_EQ(CodeOf([&] { ws.Read(longest); }), 53);
  EXPECT_EQ(CodeOf([&] { ws.Read("A" + longest); }), 52);
  EXPECT_EQ(CodeOf([&] { ws.Write("CON.PAR", "y"); }), 52);
  EXPECT_EQ(CodeOf([&] { ws.Write("../x", "y"); }), 52);
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "x"));
}

TEST_F(WorkspaceTest, NamesMatchWithoutCaseAndNewFilesAreUpperCase) {
  Workspace ws(dir_);
  ws.Write("new.par", "one");
  EXPECT_TRUE(fs::exists(dir_ / "NEW.PAR"));
  { std::ofstream(dir_ / "pDefault.Par") << "old"; }
  // No file has this exact spelling on a case-sensitive file system, so the match comes from the
  // scan of the folder.
  EXPECT_EQ(ws.Read("PDEFAULT.PAR"), "old");
  ws.Write("PDEFAULT.PAR", "replaced");  // the existing file keeps its name
  EXPECT_EQ(ws.Read("pdefault.par"), "replaced");
  // Fails only if the write made a second file beside the old one. Where the file system ignores
  // case both spellings exist but are the same file, which the equivalence test lets through.
  EXPECT_FALSE(fs::exists(dir_ / "PDEFAULT.PAR") && fs::exists(dir_ / "pDefault.Par") &&
               !fs::equivalent(dir_ / "PDEFAULT.PAR", dir_ / "pDefault.Par"));
}

TEST_F(WorkspaceTest, ListsByPatternInNameOrder) {
  Workspace ws(dir_);
  // Write stores new names in upper case, hence B.PAR and C.PAR below. TEMP.PARX guards the end of
  // the match: after ".PAR" an X is left over with no pattern to take it.
  for (const char* n : {"b.par", "A.PAR", "C.DVT", "c.PAR", "TEMP.PARX"}) ws.Write(n, "x");
  EXPECT_EQ(ws.List("*.PAR"), (std::vector<std::string>{"A.PAR", "B.PAR", "C.PAR"}));
  EXPECT_EQ(ws.List("*.dvt"), (std::vector<std::string>{"C.DVT"}));
  EXPECT_EQ(ws.List("?.PAR").size(), 3u);
}

TEST_F(WorkspaceTest, FilesThatCannotBeOpenedAreNotListed) {
  Workspace ws(dir_);
  // Written directly, because Workspace::Write would refuse all but the first of these names.
  for (const char* n : {"GOOD.PAR", "CON.PAR", "\xC3\xA9.PAR", ".HIDDEN.PAR"})
    std::ofstream(dir_ / n) << "x";
  EXPECT_EQ(ws.List("*.PAR"), (std::vector<std::string>{"GOOD.PAR"}));
}

// The names of the temporaries in the folder (they are hidden from List).
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".vortanx-"))
      names.push_back(e.path().filename().string());
  return names;
}

// The code and detail of the ProgramError that `f` throws.
std::pair<int, std::string> ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramError& e) {
    return {e.code(), e.detail()};
  }
  return {0, ""};
}

// A link planted in the workspace reads a file inside it, never one outside (/etc/passwd, a
// file beside the folder); a write replaces the link itself, as ever, and the file outside stays.
TEST_F(WorkspaceTest, ALinkReadsOnlyInsideTheWorkspace) {
  const fs::path folder = dir_ / "ws";
  fs::create_directory(folder);
  std::ofstream(dir_ / "OUTSIDE.TXT") << "secret";
  std::ofstream(folder / "INSIDE.TXT") << "mine";
  fs::create_symlink("INSIDE.TXT", folder / "IN.PAR");
  fs::create_symlink("../OUTSIDE.TXT", folder / "UP.PAR");
  fs::create_symlink("/etc/passwd", folder / "PW.PAR");
  const Workspace ws(folder);
  EXPECT_EQ(ws.Read("in.par"), "mine");
  for (const char* name : {"UP.PAR", "PW.PAR"})
    EXPECT_EQ(ErrorOf([&] { ws.Read(name); }),
              std::pair(52, std::string(name) + ": a link that leads outside the workspace"));
  ws.Write("UP.PAR", "new");
  EXPECT_EQ(ws.Read("UP.PAR"), "new");
  std::ifstream outside(dir_ / "OUTSIDE.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "secret");
}

TEST_F(WorkspaceTest, AFailedWriteLeavesTheOldFileWhole) {
  using Op = test::FaultyFileOps::Op;
  // One fault for each step of a single write, from creating the temporary to renaming it. EDQUOT
  // counts as a full disk just as ENOSPC does, and the last case shows that the error number, not
  // the step, selects code 52.
  const struct {
    Op op;
    int err;
    int code;
    const char* detail;
  } cases[] = {
      {Op::kCreateTemporary, EACCES, 75, "Cannot write KEEP.PAR: Permission denied"},
      {Op::kWrite, EIO, 75, "Cannot write KEEP.PAR: Input/output error"},
      {Op::kSync, EIO, 75, "Cannot write KEEP.PAR: Input/output error"},
      {Op::kClose, EDQUOT, 61, "Cannot write KEEP.PAR: Disk full"},
      {Op::kRename, EACCES, 75, "Cannot write KEEP.PAR: Permission denied"},
      {Op::kCreateTemporary, ENAMETOOLONG, 52, "Bad file name: KEEP.PAR"},
  };
  Workspace(dir_).Write("KEEP.PAR", "old content");
  for (const auto& c : cases) {
    test::FaultyFileOps files;
    files.Fail(c.op, c.err);
    Workspace ws(dir_, files);
    EXPECT_EQ(ErrorOf([&] { ws.Write("KEEP.PAR", "new"); }),
              std::pair(c.code, std::string(c.detail)))
        << c.op;
    EXPECT_EQ(ws.Read("KEEP.PAR"), "old content") << c.op;
    EXPECT_TRUE(Temporaries(dir_).empty()) << c.op;
  }
}

TEST_F(WorkspaceTest, AFullDiskRaises61AndLeavesTheOldFilesWhole) {
  Workspace(dir_).Write("KEEP.PAR", "old content");
  test::FaultyFileOps files;
  // The new content is 11 bytes, so it cannot fit in 4.
  files.SetRoom(4);
  Workspace ws(dir_, files);
  EXPECT_EQ(ErrorOf([&] { ws.Write("KEEP.PAR", "new content"); }),
            std::pair(61, std::string("Cannot write KEEP.PAR: Disk full")));
  EXPECT_EQ(ws.Read("KEEP.PAR"), "old content");

  // A set: the disk fills while its third file is written.
  Workspace(dir_).WriteSet({{"A.DVT", "old a"}, {"A.DIC", "old b"}, {"A.DPR", "old c"}});
  // Each content is 5 bytes: the first two take 10 of the 12, and the third does not fit in the 2
  // left. Contents are all written before the first rename, so no target has changed yet.
  files.SetRoom(12);
  EXPECT_EQ(ErrorOf([&] {
              ws.WriteSet({{"A.DVT", "new a"}, {"A.DIC", "new b"}, {"A.DPR", "new c"}});
            }),
            std::pair(61, std::string("Cannot write A.DPR: Disk full")));
  EXPECT_EQ(ws.Read("A.DVT") + ws.Read("A.DIC") + ws.Read("A.DPR"), "old aold bold c");
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(WorkspaceTest, ASetIsSyncedTogetherAndItsFolderOnceWithoutSecondNames) {
  Workspace(dir_).WriteSet({{"A.DVT", "old a"}, {"A.DIC", "old b"}});
  test::FaultyFileOps files;
  Workspace ws(dir_, files);
  ws.WriteSet({{"A.DVT", "new a"}, {"A.DIC", "new b"}, {"A.DPR", "new c"}});
  EXPECT_EQ(ws.Read("A.DVT") + ws.Read("A.DIC") + ws.Read("A.DPR"), "new anew bnew c");
  // One sync for each of the three temporaries; the folder is counted separately and appears once
  // because the three targets share it.
  EXPECT_EQ(files.Calls(test::FaultyFileOps::kSync), 3);
  EXPECT_EQ(files.SyncedFolders(), std::vector<fs::path>{dir_});
  EXPECT_EQ(files.Calls(test::FaultyFileOps::kLink), 0);
  EXPECT_EQ(files.Calls(test::FaultyFileOps::kExchange), 2);  // the two that existed
  EXPECT_TRUE(Temporaries(dir_).empty());

  test::FaultyFileOps single;
  // A single file takes another path, a plain rename without a swap, but its folder must be synced
  // too.
  WriteFileAtomically(dir_ / "ONE.PAR", "x", single);
  EXPECT_EQ(single.SyncedFolders(), std::vector<fs::path>{dir_});
}

TEST_F(WorkspaceTest, ARefusedRenamePutsTheSetBack) {
  using Op = test::FaultyFileOps::Op;
  // The third file cannot take its place: swapped names, and where the file system cannot swap
  // them, second names, put the first two back; a file that did not exist goes again.
  for (const bool canSwap : {true, false}) {
    // Restores the same start for both rounds: A.DVT and A.DPR exist and A.DIC does not, so
    // putting back has to restore one file and remove another.
    Workspace(dir_).WriteSet({{"A.DVT", "old a"}, {"A.DPR", "old c"}});
    fs::remove(dir_ / "A.DIC");
    test::FaultyFileOps files;
    if (canSwap) {
      // A.DIC is new and is simply renamed, so the second swap is A.DPR's. Only that one may fail:
      // putting A.DVT back is itself a swap, the third.
      files.Fail(Op::kExchange, EACCES, 2, 1);  // the second existing file: A.DPR
    } else {
      // EINVAL tells the writer that swapping is not supported, which sends it to hard links; an
      // error such as EACCES would end the set at once.
      files.Fail(Op::kExchange, EINVAL);
      // Renames run A.DVT, A.DIC, A.DPR, so the third fails. The fourth, which moves A.DVT's
      // second name back over it, must succeed.
      files.Fail(Op::kRename, EACCES, 3, 1);
    }
    Workspace ws(dir_, files);
    EXPECT_EQ(ErrorOf([&] {
                ws.WriteSet({{"A.DVT", "new a"}, {"A.DIC", "new b"}, {"A.DPR", "new c"}});
              }),
              std::pair(75, std::string("Cannot write A.DPR: Permission denied")));
    EXPECT_EQ(ws.Read("A.DVT") + ws.Read("A.DPR"), "old aold c") << canSwap;
    EXPECT_FALSE(ws.Exists("A.DIC")) << canSwap;
    EXPECT_TRUE(Temporaries(dir_).empty()) << canSwap;
    // Links are made only for the two files that existed. A.DPR's is made before its rename fails,
    // so it too has to be removed.
    EXPECT_EQ(files.Calls(Op::kLink), canSwap ? 0 : 2);
  }
}

TEST_F(WorkspaceTest, AFileSetGivenOneAtATimeReplacesTheFilesOnlyWhenCommitted) {
  using Op = test::FaultyFileOps::Op;
  Workspace(dir_).WriteSet({{"A.DVT", "old a"}, {"A.DPR", "old c"}});
  {
    FileSet set;
    set.Add(dir_ / "A.DVT", "new a");
    set.Add(dir_ / "A.DIC", "new b");
    EXPECT_EQ(Workspace(dir_).Read("A.DVT"), "old a");
    EXPECT_FALSE(Workspace(dir_).Exists("A.DIC"));
    // Both carry this process's pid, so the stale cleanup leaves them alone while the set is open.
    EXPECT_EQ(Temporaries(dir_).size(), 2u);
  }  // never committed
  EXPECT_TRUE(Temporaries(dir_).empty());

  // Each file is synced as it is added; a refused rename at the commit puts the set back.
  test::FaultyFileOps files;
  files.Fail(Op::kExchange, EACCES, 2, 1);  // the second existing file: A.DPR
  FileSet set(files);
  for (const char* name : {"A.DVT", "A.DIC", "A.DPR"}) set.Add(dir_ / name, "new");
  // Counted before Commit, which shows that Add itself does the syncing.
  EXPECT_EQ(files.Calls(Op::kSync), 3);
  EXPECT_EQ(ErrorOf([&] { set.Commit(); }),
            std::pair(75, std::string("Cannot write A.DPR: Permission denied")));
  const Workspace ws(dir_);
  EXPECT_EQ(ws.Read("A.DVT") + ws.Read("A.DPR"), "old aold c");
  EXPECT_FALSE(ws.Exists("A.DIC"));
  EXPECT_TRUE(Temporaries(dir_).empty());

  FileSet next;
  // The file's name doubles as its content. A.DPR is not in this set and must keep its old
  // content.
  for (const char* name : {"A.DVT", "A.DIC"}) next.Add(dir_ / name, name);
  next.Commit();
  EXPECT_EQ(ws.Read("A.DVT") + ws.Read("A.DIC") + ws.Read("A.DPR"), "A.DVTA.DICold c");
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(WorkspaceTest, AFifoInASetIsWrittenIntoBeforeAnyFileIsReplaced) {
  using Op = test::FaultyFileOps::Op;
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  Workspace(dir_).Write("A.CSV", "old");
  // The stream fails: nothing was renamed, no temporary stays, the FIFO is still there.
  test::FaultyFileOps files;
  files.Fail(Op::kOpenForWriting, EPIPE);
  EXPECT_EQ(ErrorOf([&] {
              WriteFilesAtomically({{dir_ / "A.CSV", "new"}, {fifo, "s"}}, files);
            }),
            std::pair(75, std::string("Cannot write pipe: Broken pipe")));
  EXPECT_EQ(Workspace(dir_).Read("A.CSV"), "old");
  EXPECT_EQ(files.Calls(Op::kRename) + files.Calls(Op::kExchange), 0);
  // A reader takes the stream; the FIFO is neither renamed over nor removed.
  std::string read;
  std::thread reader([&] {
    std::ifstream in(fifo);
    read.assign(std::istreambuf_iterator<char>(in), {});
  });
  WriteFilesAtomically({{dir_ / "A.CSV", "new"}, {fifo, "streamed"}});
  reader.join();
  EXPECT_EQ(read, "streamed");
  EXPECT_EQ(Workspace(dir_).Read("A.CSV"), "new");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(Temporaries(dir_).empty());
  // A workspace file of the program's own is a plain file: a FIFO under its name is refused.
  ASSERT_EQ(::mkfifo((dir_ / "B.PAR").c_str(), 0644), 0);
  EXPECT_EQ(ErrorOf([&] { Workspace(dir_).Write("B.PAR", "x"); }),
            std::pair(75, std::string("Cannot write B.PAR: not a plain file")));
  EXPECT_TRUE(fs::is_fifo(dir_ / "B.PAR"));
}

// The folder sync comes after the renames, so the new files already have their names when the
// error is raised. A folder's failure belongs to no one file, and a set reports it under its first
// target, A.DVT.
TEST_F(WorkspaceTest, AFolderThatCannotBeSyncedIsAFailedWrite) {
  test::FaultyFileOps files;
  files.Fail(test::FaultyFileOps::kSyncFolder, EIO);
  Workspace ws(dir_, files);
  EXPECT_EQ(ErrorOf([&] {
              ws.WriteSet({{"A.DVT", "a"}, {"A.DIC", "b"}});
            }),
            std::pair(75, std::string("Cannot write A.DVT: Input/output error")));
  EXPECT_EQ(ErrorOf([&] { ws.Write("ONE.PAR", "x"); }),
            std::pair(75, std::string("Cannot write ONE.PAR: Input/output error")));
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(WorkspaceTest, ANameTheFileSystemRefusesIsABadFileName) {
  // A path given directly skips CheckName, and the temporary's own short name is accepted. The 300
  // letters are refused only at the rename, so a temporary exists by then and must be removed.
  EXPECT_EQ(CodeOf([&] { WriteFileAtomically(dir_ / std::string(300, 'A'), "x"); }), kBadFileName);
  EXPECT_TRUE(Temporaries(dir_).empty());
}

TEST_F(WorkspaceTest, AFileThatCannotBeReadSaysWhy) {
  Workspace ws(dir_);
  fs::create_directory(dir_ / "FOLDER.PAR");
  EXPECT_EQ(CodeOf([&] { ws.Read("FOLDER.PAR"); }), kFileNotFound);
  // Opening a FIFO for reading normally blocks until a writer comes, so a blocking open would hang
  // the test here.
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.PAR").c_str(), 0644), 0);
  EXPECT_EQ(CodeOf([&] { ws.Read("FIFO.PAR"); }), kFileNotFound);  // and does not wait for it
  ws.Write("SECRET.PAR", "x");
  test::FaultyFileOps files;
  // An injected error gives the same result under root, whom permission bits would not stop.
  files.Fail(test::FaultyFileOps::kOpenForReading, EACCES);
  EXPECT_EQ(ErrorOf([&] { Workspace(dir_, files).Read("SECRET.PAR"); }),
            std::pair(75, std::string("Cannot read SECRET.PAR: Permission denied")));
}

// A file last changed two minutes ago.
void WriteOld(const fs::path& path) {
  std::ofstream(path) << "x";
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(2));
}

TEST_F(WorkspaceTest, StaleTemporariesOfWritersThatAreGoneAreRemoved) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string mine = ".vortanx-" + std::to_string(::getpid()) + "-abc123";
  const std::string stale = ".vortanx-" + std::to_string(gone) + "-abc123";
  // Of a gone process id too, but changed a moment ago, or held open by its writer (one in
  // another PID namespace, say): kept.
  const std::string fresh = ".vortanx-" + std::to_string(gone) + "-fresh1";
  const std::string held = ".vortanx-" + std::to_string(gone) + "-held12";
  for (const std::string& n : {mine, stale, std::string(".vortanx-1-abc123"),
                               std::string(".vortanx-abc123"), std::string("OTHER.TMP"), held})
    WriteOld(dir_ / n);
  std::ofstream(dir_ / fresh) << "x";
  const int holder = ::open((dir_ / held).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  Workspace ws(dir_);
  EXPECT_EQ(ws.RemoveStaleTemporaries(), 1);
  EXPECT_FALSE(fs::exists(dir_ / stale));
  for (const std::string& n :
       {mine, std::string(".vortanx-1-abc123"), std::string(".vortanx-abc123"),
        std::string("OTHER.TMP"), fresh, held})
    EXPECT_TRUE(fs::exists(dir_ / n)) << n;
  ::close(holder);
  WriteOld(dir_ / stale);
  // Opening the workspace and replacing a file it holds read none of its names: the
  // temporaries stay until its names are read, here by a file list.
  const Workspace opened = Workspace::Open(dir_);
  const long reads = FolderNames::Reads();
  opened.Write("OTHER.TMP", "y");
  EXPECT_EQ(FolderNames::Reads(), reads);
  EXPECT_TRUE(fs::exists(dir_ / stale));
  opened.List("*.PAR");
  EXPECT_FALSE(fs::exists(dir_ / stale));
  EXPECT_FALSE(fs::exists(dir_ / held));  // no longer held

  // A folder outside the workspace: replacing a file there leaves them, the first new file
  // there removes them.
  const fs::path outside = dir_ / "out";
  fs::create_directory(outside);
  WriteOld(outside / stale);
  WriteOld(outside / mine);
  std::ofstream(outside / "PAGE-1.PNG") << "old";
  WriteFileAtomically(outside / "PAGE-1.PNG", "png");
  EXPECT_TRUE(fs::exists(outside / stale));
  WriteFileAtomically(outside / "PAGE-2.PNG", "png");
  EXPECT_FALSE(fs::exists(outside / stale));
  EXPECT_TRUE(fs::exists(outside / mine));
}

// A file given piece by piece joins its set: written through its temporary in pieces (one write
// a 64 KiB, not one a piece), put in place with the others at the commit and not before; a
// write that fails leaves every file as it was and no temporary.
TEST_F(WorkspaceTest, AFileSetTakesAFileGivenPieceByPiece) {
  using Op = test::FaultyFileOps::Op;
  Workspace(dir_).WriteSet({{"T.CSV", "old csv"}, {"T.SVG", "old chart"}});
  const std::string row(100, 'r');
  std::string whole;
  for (int i = 0; i < 2000; ++i) whole += row + "\n";  // 202,000 bytes
  test::FaultyFileOps files;
  {
    FileSet set(files);
    const std::size_t csv = set.Begin(dir_ / "T.CSV");
    for (int i = 0; i < 2000; ++i) {
      set.Append(csv, row);
      set.Append(csv, "\n");
    }
    EXPECT_EQ(Workspace(dir_).Read("T.CSV"), "old csv");
    EXPECT_LE(files.Calls(Op::kWrite), 5);
    set.Add(dir_ / "T.SVG", "new chart");
    set.Commit();
  }
  const Workspace ws(dir_);
  EXPECT_EQ(ws.Read("T.CSV"), whole);
  EXPECT_EQ(ws.Read("T.SVG"), "new chart");
  EXPECT_TRUE(Temporaries(dir_).empty());

  // A disk that fills at the first piece written: in the middle of the pieces, or with the last
  // of them at the commit.
  for (const int pieces : {2000, 100}) {
    test::FaultyFileOps failing;
    failing.Fail(Op::kWrite, ENOSPC, 3);  // after the chart's and the empty start's
    FileSet set(failing);
    set.Add(dir_ / "T.SVG", "newer chart");
    const std::size_t csv = set.Begin(dir_ / "T.CSV");
    auto appendAll = [&] {
      for (int i = 0; i < pieces; ++i) set.Append(csv, row + "\n");
      set.Commit();
    };
    EXPECT_EQ(ErrorOf(appendAll), std::pair(61, std::string("Cannot write T.CSV: Disk full")))
        << pieces;
    EXPECT_EQ(ws.Read("T.CSV"), whole);
    EXPECT_EQ(ws.Read("T.SVG"), "new chart");
    EXPECT_TRUE(Temporaries(dir_).empty());
  }
}

// A writer's own temporary is locked while it is open, so that no cleaner removes it.
TEST_F(WorkspaceTest, AnOpenTemporaryIsLocked) {
  std::string pattern = TemporaryPattern(dir_ / "X.CSV");
  int fd = -1;
  ASSERT_EQ(SystemFiles().CreateTemporary(pattern, fd), 0);
  const int other = ::open(pattern.c_str(), O_RDONLY);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  SystemFiles().Close(fd);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(WorkspaceTest, AWorkspaceThatDoesNotExistIsNamed) {
  try {
    Workspace::Open(dir_ / "nonexistent");
    // Without this the test would pass when nothing is thrown, as the checks are all in the
    // handler.
    ADD_FAILURE() << "opened a missing folder";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kPathNotFound);
    EXPECT_EQ(e.detail(),
              "the workspace folder " + (dir_ / "nonexistent").string() + " does not exist");
  }
}

}  // namespace
}  // namespace vortanx
