#include "platform/fs/EditLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/Sandbox.h"

namespace platform::fs {
namespace {

std::string ThisHost() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// Whose lock stands and whose is stale: a recent one keeps the menu unless
// its process is gone from this host; an old one and a file that is no lock
// do not.
TEST(EditLockTest, OnlyALiveOrRecentHolderKeepsTheMenu) {
  testing::Sandbox sandbox;
  const Path document = sandbox.path() / "menu.tws";
  const Path file = EditLock::LockFileOf(document);
  EXPECT_EQ(file, sandbox.path() / ".menu.tws.lock");
  struct Case {
    const char* what;
    std::string content;
    std::chrono::hours age;
    bool held;
  };
  const std::string here = "host=" + ThisHost() + "\n";
  const Case cases[] = {
      {"a live process here", "user=ann\n" + here + "pid=1\nsince=5\n", std::chrono::hours(0), true},
      // Its number may be another process's by now.
      {"a live process here, but old", "user=ann\n" + here + "pid=1\nsince=5\n", std::chrono::hours(25), false},
      {"a dead process here", "user=ann\n" + here + "pid=999999999\nsince=5\n", std::chrono::hours(0), false},
      {"another host, recent", "user=ann\nhost=elsewhere.invalid\npid=7\nsince=5\n", std::chrono::hours(1), true},
      {"another host, old", "user=ann\nhost=elsewhere.invalid\npid=7\nsince=5\n", std::chrono::hours(25), false},
      {"no lock of ours", "garbage", std::chrono::hours(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileAtomic(file, c.content);
    SetModificationTime(file, std::chrono::system_clock::now() - c.age);
    LockHolder holder;
    std::optional<EditLock> lock = EditLock::Take(document, holder);
    EXPECT_EQ(lock.has_value(), !c.held);
    if (c.held) {
      EXPECT_EQ(holder.user, "ann");
      EXPECT_EQ(holder.since, 5);
      std::string kept;
      ASSERT_TRUE(ReadFile(file, kept));
      EXPECT_EQ(kept, c.content);
      continue;
    }
    std::string mine;
    ASSERT_TRUE(ReadFile(file, mine));
    EXPECT_NE(mine.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << mine;
    // A second look from this process finds its own lock held.
    EXPECT_FALSE(EditLock::Take(document, holder).has_value());
    EXPECT_EQ(holder.pid, ::getpid());
    lock.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// A lock that another run replaced meanwhile is not removed with ours.
TEST(EditLockTest, ReleasingLeavesAnotherRunsLock) {
  testing::Sandbox sandbox;
  const Path document = sandbox.path() / "menu.tws";
  LockHolder holder;
  std::optional<EditLock> lock = EditLock::Take(document, holder);
  ASSERT_TRUE(lock.has_value());
  WriteFileAtomic(EditLock::LockFileOf(document), "user=bob\nhost=elsewhere.invalid\npid=7\nsince=9\n");
  lock.reset();
  EXPECT_TRUE(std::filesystem::exists(EditLock::LockFileOf(document)));
}

// A designer ended by a signal (the session's end, a kill, Ctrl+C) leaves no
// lock behind, but never removes a lock another run put in its place; a
// signal the process ignores (nohup) still does not end it.
TEST(EditLockTest, ASignalThatEndsTheProcessRemovesItsLock) {
  testing::Sandbox sandbox;
  const Path document = sandbox.path() / "menu.tws";
  const Path file = EditLock::LockFileOf(document);
  struct Case {
    int signal;
    bool replaced;  // another run's lock stands in its place when the signal comes
    bool ignored;
  };
  for (const Case& c : {Case{SIGTERM, false, false}, Case{SIGHUP, false, false}, Case{SIGINT, false, false},
                        Case{SIGTERM, true, false}, Case{SIGHUP, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.replaced ? ", replaced" : "")
                                      << (c.ignored ? ", ignored" : ""));
    std::error_code ec;
    std::filesystem::remove(file, ec);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.ignored) ::signal(c.signal, SIG_IGN);
      LockHolder holder;
      std::optional<EditLock> lock = EditLock::Take(document, holder);
      if (c.replaced) WriteFileAtomic(file, "user=bob\nhost=elsewhere.invalid\npid=7\nsince=9\n");
      const char taken = lock ? '1' : '0';
      if (::write(ready[1], &taken, 1) != 1) ::_exit(3);
      // Waits for the signal; an ignored one lets it go on to end here.
      ::sleep(c.ignored ? 2 : 60);
      ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(taken, '1');
    ASSERT_EQ(::kill(child, c.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    // The ignored run ended through _exit, which releases nothing.
    EXPECT_EQ(std::filesystem::exists(file), c.replaced || c.ignored);
  }
}

}  // namespace
}  // namespace platform::fs
