// koveta-check predicts the real converter, run side by side in generated
// directories: lists from the differential generator, and images absent,
// present, longer than a run writes, read-only, a directory, a FIFO, a link
// to the list, both images one file, a dangling link, in a directory that
// refuses new files, and (as root, on a tmpfs) on a read-only file system.
// For every directory: the check writes nothing and never fails; its exit 0
// means the converter ends normally; a converter stop N shows in the check's
// output as "error N" (or the check said the run writes over its own list,
// which it cannot foresee).
//
// Usage: check_predicts_test CONVERTER CHECK [DIRECTORIES]
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "case_generator.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  // Stays -1 when nothing could be started; runOne then fails, as it accepts only 0 and 1 from the
  // check.
  int status = -1;
  std::string output;
};

// Runs the program in the directory with standard input from /dev/null and
// a time limit, so a hang fails the test instead of stopping it.
Ran runIn(const fs::path& directory, const std::string& program) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string limit = "10";
  std::vector<std::string> words{"timeout", limit, program};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child inherits the current directory, so the parent changes its own around the spawn. That
  // affects the whole process: runIn must not run in two threads at once, and program has to be an
  // absolute path.
  const fs::path before = fs::current_path();
  fs::current_path(directory);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), environ);
  fs::current_path(before);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  // The parent has closed its write end, or the loop would never see the end of the data. The pipe
  // is emptied before waitpid, because a child that fills it would wait for a reader while the
  // parent waits for the child.
  Ran ran;
  std::array<char, 4096> buffer{};
  for (ssize_t got = 0; (got = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0;) {
    ran.output.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  if (spawned != 0) return ran;
  int status = 0;
  ::waitpid(child, &status, 0);
  // A signal gives 128 plus its number, 137 for SIGKILL, apart from ordinary small statuses.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// count has to stay last: runOne draws a number below it, 0 to 7, and stateName uses the same
// numbers as indices, so its names must follow this order.
enum class ImageState {
  absent,
  present,
  longer,
  readOnly,
  directory,
  fifo,
  linkToList,
  danglingLink,
  count
};

const char* stateName(ImageState state) {
  static constexpr std::array<const char*, 8> names{"absent",
                                                    "present",
                                                    "longer",
                                                    "read-only",
                                                    "a directory",
                                                    "a FIFO",
                                                    "a link to the list",
                                                    "a dangling link"};
  return names[static_cast<std::size_t>(state)];
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Names, kinds and contents of everything in the directory.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Links are tested first because is_regular_file follows them and would record a link to the
    // list as a file. Only regular files are read, since opening a FIFO without a writer would
    // block.
    if (entry.is_symlink()) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = "file " + std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      entries[name] = "other";
    }
  }
  return entries;
}

struct Case {
  std::string description;
  // Set when an image is a link to the list; a stop may then go unpredicted if the check has said
  // that the image is the list.
  bool ownListOverwritten = false;
};

class Property {
 public:
  Property(std::string converter, std::string check)
      : converter_(std::move(converter)), check_(std::move(check)) {}

  // One generated directory under parent; false with a message when the
  // property fails.
  bool runOne(const fs::path& parent, std::uint64_t index, bool readOnlyFileSystem,
              const std::function<void()>& seal) {
    // The seed depends on the index alone, so a case does not depend on those before it. Adding or
    // reordering a draw below changes what the same index generates.
    koveta::differential::CaseGenerator generate(index * 7919 + 17);
    const bool realistic = generate.chance(60);
    const std::size_t lines = generate.chance(8) ? 0 : 1 + generate.below(realistic ? 40 : 8);
    const fs::path directory = parent / ("case" + std::to_string(index));
    fs::create_directory(directory);
    writeFile(directory / "koveta.chn", lines == 0 ? "" : generate.channelList(lines, realistic));

    Case made;
    const std::array<std::string, 2> names{"KOVETARX.BIN", "KOVETATX.BIN"};
    const bool oneFile = generate.chance(6);
    for (std::size_t side = 0; side < 2; ++side) {
      const fs::path image = directory / names[side];
      if (side == 1 && oneFile) {
        // exists follows links, so an absent image or a dangling link gives no file to share, and
        // a directory cannot be hard-linked. The second image then draws a state of its own.
        if (fs::exists(directory / names[0]) && !fs::is_directory(directory / names[0])) {
          fs::create_hard_link(directory / names[0], image);
          made.description += "; both images one file";
          continue;
        }
      }
      const auto state =
          static_cast<ImageState>(generate.below(static_cast<std::uint64_t>(ImageState::count)));
      made.description += std::string(side == 0 ? "" : "; ") + names[side] + " " + stateName(state);
      // As long as what a run of these lines writes: 8 bytes a line and 3 at the end, 19 for two
      // lines. The longer state adds 1 to 40 bytes, making 20 to 59.
      const std::string run = std::string(8 * lines + 3, '\x55');
      switch (state) {
        case ImageState::absent:
          break;
        case ImageState::present:
          writeFile(image, generate.existingImage(8 * lines + 3).value_or(""));
          break;
        case ImageState::longer:
          writeFile(image, run + std::string(1 + generate.below(40), '\x77'));
          break;
        case ImageState::readOnly:
          writeFile(image, run);
          fs::permissions(image, fs::perms::owner_read | fs::perms::group_read);
          break;
        case ImageState::directory:
          fs::create_directory(image);
          break;
        case ImageState::fifo:
          ::mkfifo(image.c_str(), 0644);
          break;
        case ImageState::linkToList:
          fs::create_symlink("koveta.chn", image);
          made.ownListOverwritten = lines > 0;
          break;
        case ImageState::danglingLink:
          // The first target lies in a directory that does not exist, so nothing can be created
          // through the link; the second can be created beside the image.
          fs::create_symlink(generate.chance(50) ? "gone/IMAGE" : "IMAGE.NEW", image);
          break;
        case ImageState::count:
          break;
      }
    }
    const bool unwritable = !readOnlyFileSystem && generate.chance(10);
    if (unwritable) {
      // Comes after the images are made, since nothing can be created here afterwards; the
      // directory can still be listed and its files opened.
      fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
      made.description += "; an unwritable directory";
    }
    if (readOnlyFileSystem) {
      seal();
      made.description += "; a read-only file system";
    }

    // Only the check runs between the snapshots. The converter follows in the same directory, so
    // it meets what the check judged.
    const auto before = snapshot(directory);
    const Ran checked = runIn(directory, check_);
    const auto after = snapshot(directory);
    const Ran converted = runIn(directory, converter_);
    // Restored before any return; the scratch directory's cleanup adds permissions at its top only
    // and could not delete the files in here.
    if (unwritable) fs::permissions(directory, fs::perms::owner_all);

    const auto failWith = [&](const std::string& why) {
      std::cerr << "case " << index << " (" << made.description << ", " << lines
                << " lines): " << why << "\n--- check, status " << checked.status << ":\n"
                << checked.output << "--- converter, status " << converted.status << ":\n"
                << converted.output << "\n";
      return false;
    };
    ++runs_;
    if (before != after) return failWith("the check changed the directory");
    if (checked.status != 0 && checked.status != 1) return failWith("the check failed");
    // 124 is timeout's status when the limit is reached, 125 to 127 are its own failures, and
    // higher values mean a signal. 255 is let through and treated as a stop number.
    if (converted.status >= 124 && converted.status != 255) {
      return failWith("the converter did not end by itself");
    }
    if (checked.status == 0 && converted.status != 0) {
      return failWith("the check passed a run that stops");
    }
    if (converted.status != 0) {
      ++stops_[converted.status];
      // The space after the number keeps error 7 from being found in error 75.
      const std::string expected = "error " + std::to_string(converted.status) + " ";
      if (checked.output.find(expected) == std::string::npos &&
          !(made.ownListOverwritten &&
            checked.output.find("the channel list itself") != std::string::npos)) {
        return failWith("the converter's stop is not in the check's output");
      }
    }
    return true;
  }

  void summary() const {
    std::cout << runs_ << " directories; converter stops:";
    for (const auto& [number, count] : stops_) std::cout << " " << number << " x" << count;
    std::cout << "\n";
  }

 private:
  std::string converter_;
  std::string check_;
  std::size_t runs_ = 0;
  std::map<int, std::size_t> stops_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: check_predicts_test CONVERTER CHECK [DIRECTORIES]\n";
    return 2;
  }
  const std::size_t count = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  // Made absolute because runIn starts the programs from another directory.
  Property property(fs::absolute(argv[1]).string(), fs::absolute(argv[2]).string());
  koveta::testing::TempDirectory scratch;
  bool ok = true;
  for (std::uint64_t i = 0; i < count && ok; ++i) {
    ok = property.runOne(scratch.path(), i, false, {});
  }
  // A read-only file system: a small tmpfs, remounted read-only, where
  // mounting is allowed (as root); skipped with a message elsewhere.
  const fs::path mountPoint = scratch.path() / "readonly";
  fs::create_directory(mountPoint);
  if (ok && ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") == 0) {
    for (std::uint64_t i = 0; i < 30 && ok; ++i) {
      const fs::path parent = mountPoint;
      // runOne fills the case while the tmpfs is writable and calls this just before the first
      // snapshot. The remount afterwards makes it writable again, for removing the case and
      // creating the next; without the removal the cases would add up within the one megabyte.
      ok = property.runOne(parent, 100000 + i, true, [&] {
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m");
      });
      ::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=1m");
      fs::remove_all(mountPoint / ("case" + std::to_string(100000 + i)));
    }
    ::umount(mountPoint.c_str());
  } else if (ok) {
    std::cout << "read-only file system: skipped (a tmpfs cannot be mounted here)\n";
  }
  property.summary();
  return ok ? 0 : 1;
}
