// The uninstaller run as a user runs it, in a private home, beside cadhost processes that stand in for the
// running host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cadhost_run.h"
#include "immutable_flag.h"
#include "interactive_program.h"
#include "no_icu.h"
#include "small_volume.h"
#include "temp_folder.h"
#include "test_files.h"
#include "toolkit/running_applications.h"
#include "uninstall_target.h"

namespace {

namespace fs = std::filesystem;

// The exact title and text of each notice the uninstaller prints. Tests match them as the start of
// an "Alert: " line, because button titles may follow.
const std::string kQuitTitle = "请先退出 AutoCAD";
const std::string kQuitText =
    "请保存图纸并完全退出所有 AutoCAD，再点继续。卸载器不会替你关闭 CAD，也不会保存或修改图纸。";
const std::string kQuitAction = "已退出 CAD，继续";
const std::string kOlderCopyTitle = "检测到旧版系统级插件";
const std::string kOlderCopyText =
    "为避免漏卸载，请先用新版 PKG 覆盖安装（会停用旧副本），再运行卸载器。本次未移除任何文件。";
const std::string kNothingTitle = "未发现已安装的 Ferrolin 批打工具";
const std::string kNothingText = "当前用户目录中没有插件，无需卸载。图纸未改动。";
const std::string kIdentityTitle = "无法安全确认插件目录";
const std::string kIdentityText = "目录或产品标识与本插件不符，已停止操作，未移除任何文件。请联系支持处理。";
const std::string kConfirmTitle = "卸载 Ferrolin 批打工具？";
const std::string kConfirmText =
    "只将当前用户的 Ferrolin 批打工具插件移到废纸篓，可恢复。保留设置、任务记录、安装缓存、字体和 PDF。";
const std::string kConfirmAction = "移到废纸篓并卸载";
const std::string kRestartedTitle = "AutoCAD 又已启动";
const std::string kRestartedText = "为保护当前工作，已取消卸载。请退出 CAD 后重试。";
const std::string kDoneTitle = "Ferrolin 批打工具已卸载";
const std::string kDoneText = "插件已移到废纸篓，可恢复。下次启动 AutoCAD 不再加载。设置、图纸和 PDF 均保留。";
const std::string kFailedTitle = "卸载未完成";
const std::string kLeftWholeText = "插件目录保持原样，未移除任何文件。";
const std::string kUndecidedTitle = "无法确认 AutoCAD 是否在运行";
// The notice for when ICU cannot load and a running program's non-ASCII name cannot be compared.
// It names that program and its process number.
std::string undecidedText(const std::string& name, int pid) {
  return "系统缺少 Unicode 文本库（ICU），无法比较非 ASCII 的程序名称，因此无法确认正在运行的程序“" + name +
         "”（进程 " + std::to_string(pid) + "）是否为 AutoCAD。为保护当前工作，已停止操作，未移除任何文件。"
         "请退出该程序或安装 ICU 后重试。";
}

// Gives the start of the line the uninstaller prints for an alert: its title and its text joined
// by an em dash. Button listings such as " [取消] [...]" may follow it.
std::string alertLine(const std::string& title, const std::string& text) { return "Alert: " + title + " — " + text; }

// The last alert the program printed.
std::string lastAlert(const std::string& output) {
  // Stays empty when no alert was printed, so every prefix check against it then fails.
  std::string last;
  for (const std::string& line : linesOf(output)) {
    if (line.rfind("Alert: ", 0) == 0) last = line;
  }
  return last;
}

// "DeletionDate=YYYY-MM-DDThh:mm:ss".
bool isDeletionDate(const std::string& line) {
  // In the pattern each 'd' stands for one ASCII digit, and every other character must match
  // exactly. The length must also match, so a missing seconds field or a time-zone suffix is
  // refused.
  const std::string pattern = "DeletionDate=dddd-dd-ddTdd:dd:dd";
  if (line.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i]) return false;
  }
  return true;
}

// Turns each "%XX" into the byte whose hex value is XX, so "Application%20Support" becomes
// "Application Support", as in a trash record's Path line. A '%' with fewer than two characters
// after it stays as it is.
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// One private home with the plug-in installed by the build's install script, and the environment every
// program of the test runs in: the host's registrations, the trash and the system root all lie inside it.
class Scene {
 public:
  // The home is the temporary folder's canonical path, with links resolved, so that it compares
  // equal to the paths the programs build and report.
  Scene() : home_(fs::canonical(scratch_.path()).string()) {
    // The runtime folder is given owner-only access, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR. The hosts' running-application registrations are written there.
    fs::create_directory(home_ + "/run");
    fs::permissions(home_ + "/run", fs::perms::owner_all, fs::perm_options::replace);
    options_.workingDirectory = home_;
    // Each program run through options_ sees this home, its XDG folders and a system root inside
    // it. Nothing is read from or written to the real user's or the machine's folders.
    options_.environment = {{"HOME", home_},
                            {"XDG_CONFIG_HOME", home_ + "/.config"},
                            {"XDG_DATA_HOME", home_ + "/.local/share"},
                            {"XDG_RUNTIME_DIR", home_ + "/run"},
                            {"QUODL_SYSTEM_ROOT", home_ + "/root"}};
    // The plug-in is installed by running the build's install script through cmake -P. A scene
    // whose install failed is reported here, before any case relies on it.
    const CadhostRun installed = runProgram(
        QUODL_CMAKE, {"-DQUODL_BUNDLE_DIR=" + std::string(QUODL_BUNDLE_DIR), "-P", QUODL_INSTALL_SCRIPT}, "", options_);
    EXPECT_EQ(installed.exitStatus, 0) << installed.output;
    EXPECT_TRUE(fs::is_regular_file(target() + "/PackageContents.xml"));
  }

  const std::string& home() const { return home_; }
  const RunOptions& options() const { return options_; }
  std::string target() const { return QDLUninstallTarget(home_); }
  // The trash where the XDG data home keeps it, with its "files" and "info" folders.
  std::string trash() const { return home_ + "/.local/share/Trash"; }
  // A running host shows up as one JSON file named after its process number, and startHost waits
  // for that file.
  std::string registration(int pid) const {
    return home_ + "/run/running-applications/" + std::to_string(pid) + ".json";
  }

  // A cadhost that runs until told to quit, once it has said that it runs.
  std::unique_ptr<InteractiveProgram> startHost() const {
    // Polls every 20 ms, for up to 120 s, until the host's registration appears. On timeout the
    // host is still returned, after a failed expectation that shows its output.
    auto host =
        std::make_unique<InteractiveProgram>(QUODL_CADHOST, std::vector<std::string>{"--no-autoload"}, options_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(registration(host->processIdentifier())) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(fs::exists(registration(host->processIdentifier()))) << host->output();
    return host;
  }
  // QUIT followed by closing the input ends the host, and a clean run exits with status 0.
  static void quitHost(InteractiveProgram& host) {
    host.writeLine("QUIT");
    host.closeInput();
    EXPECT_EQ(host.wait(), 0) << host.output();
  }

  // From now on every program of the scene runs as on a machine without ICU.
  void takeAwayIcu() { options_ = withoutIcu(options_); }

  // Lists this test's own process as a running application, as the workspace shows it to the uninstaller,
  // for as long as the scene lasts.
  void listApplication(const std::string& identifier, const std::string& name) {
    // The registration is written under the runtime folder that XDG_RUNTIME_DIR names when it is
    // made. It is pointed at the scene's folder just for that, then restored, or unset if it was
    // unset before.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because a later setenv may overwrite the text that getenv's pointer points to.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", (home_ + "/run").c_str(), 1);
    applications_.push_back(std::make_unique<toolkit::RunningApplicationRegistration>(identifier, name));
    if (saved != nullptr) {
      ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_TRUE(applications_.back()->ok()) << applications_.back()->error();
  }

  // The uninstaller answered from a script file; `runAs` is a command that runs it as another user.
  CadhostRun uninstall(const std::string& answers, const std::vector<std::string>& runAs = {}) const {
    // The script lives in its own temporary folder, opened up for others to read and enter. That
    // lets a run that `runAs` switches to another user read the answers file.
    TempFolder scripts("quodl-answers");
    std::ofstream(scripts / "answers.txt") << answers;
    fs::permissions(scripts.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // `runAs`, when given, comes first, so its first word is the program that runs and the
    // uninstaller becomes one of its arguments.
    std::vector<std::string> arguments(runAs.begin(), runAs.end());
    arguments.insert(arguments.end(), {QUODL_UNINSTALLER, "--script", scripts / "answers.txt"});
    return runProgram(arguments.front(), {arguments.begin() + 1, arguments.end()}, "", options_);
  }

  // Every item in the home but the hosts' registrations and settings: kind, link target or content's digest.
  std::map<std::string, std::string> snapshot() const {
    // The host registrations under "run" and the settings under ".config" are skipped whole, since
    // running hosts change them. Links are recorded by target and never followed. Files are
    // recorded by size and std::hash, so any change of content shows up as a different entry.
    std::map<std::string, std::string> items;
    for (auto it = fs::recursive_directory_iterator(home_); it != fs::recursive_directory_iterator(); ++it) {
      const std::string relative = fs::relative(it->path(), home_).string();
      if (relative == "run" || relative == ".config") {
        it.disable_recursion_pending();
        continue;
      }
      const fs::file_status status = it->symlink_status();
      if (fs::is_symlink(status)) {
        items[relative] = "link " + fs::read_symlink(it->path()).string();
      } else if (fs::is_directory(status)) {
        items[relative] = "folder";
      } else if (fs::is_regular_file(status)) {
        std::ostringstream content;
        content << std::ifstream(it->path(), std::ios::binary).rdbuf();
        items[relative] = "file of " + std::to_string(content.str().size()) + " bytes, hash " +
                          std::to_string(std::hash<std::string>{}(content.str()));
      } else {
        items[relative] = "other";
      }
    }
    return items;
  }

 private:
  // Declared before home_ so it is built first, since the constructor reads scratch_.path() to set
  // home_.
  TempFolder scratch_{"quodl-home"};
  std::string home_;
  RunOptions options_;
  // Each listed application stays registered until the scene is destroyed, which ends its
  // registration.
  std::vector<std::unique_ptr<toolkit::RunningApplicationRegistration>> applications_;
};

// Each case sets up one reason to stop. The uninstaller must then end with that notice last and
// its own exit status, leave the home as it was, and create no trash at all.
TEST(UninstallerProgram, EveryRefusalShowsItsNoticeRemovesNothingAndEndsWithItsStatus) {
  using Hosts = std::unique_ptr<InteractiveProgram>;
  struct Case {
    const char* what;
    std::function<void(Scene&)> arrange;
    bool hostAtStart;
    // Done while the confirmation is open, which is then answered with its action; the answers are not used.
    std::function<void(Scene&, Hosts&)> whileConfirming;
    std::string answers;
    std::string title, text;
    int status;
    bool withoutIcu = false;  // as on a machine where ICU cannot be loaded
  };
  // A system-wide plug-in path, relative to the home, because QUODL_SYSTEM_ROOT puts the system
  // root at home + "/root".
  const std::string plugins = "/root/Library/Application Support/Autodesk/ApplicationPlugins/Quodline.bundle";
  // Makes an arrange step that writes the given text over the installed manifest.
  auto manifest = [](const std::string& text) {
    return [text](const Scene& scene) { std::ofstream(scene.target() + "/PackageContents.xml") << text; };
  };
  // Moves the real install folder aside and puts a link to it where the folder was. The
  // uninstaller would then find the same contents, reached through a link.
  auto linkInPlaceOfTheFolder = [](const Scene& scene) {
    fs::create_directory(scene.home() + "/elsewhere");
    fs::rename(scene.target(), scene.home() + "/elsewhere/Quodline.bundle");
    fs::create_directory_symlink(scene.home() + "/elsewhere/Quodline.bundle", scene.target());
  };
  // A manifest right in everything the uninstaller compares, but not well-formed XML.
  const auto notWellFormed = [manifest](const std::string& description) {
    return manifest("<ApplicationPackage Name=\"Quodline\" ProductCode=\"{7D3A91C2-5E48-4B06-9F1D-2C8E64A0B357}\">"
                    "<Description>" + description + "</Description></ApplicationPackage>");
  };
  const std::string otherName = "笔记";
  const auto listOther = [otherName](Scene& scene) { scene.listApplication("com.example.notes", otherName); };
  // Script answers are button titles typed as lines: "取消" is the quit notice's first button. A
  // user's cancel and a script that runs out end with status 0; the other refusals end with 1.
  const Case cases[] = {
      {"the host runs, the user cancels", nullptr, true, nullptr, "取消\n", kQuitTitle, kQuitText, 0},
      {"without ICU, the host (its names ASCII) runs, the user cancels", nullptr, true, nullptr, "取消\n", kQuitTitle,
       kQuitText, 0, true},
      {"without ICU, an application named outside ASCII runs", listOther, false, nullptr, "好\n", kUndecidedTitle,
       undecidedText(otherName, ::getpid()), 1, true},
      {"without ICU, an application named outside ASCII starts while the user confirms", nullptr, false,
       [listOther](Scene& scene, Hosts&) { listOther(scene); }, "", kUndecidedTitle,
       undecidedText(otherName, ::getpid()), 1, true},
      {"a manifest with an undeclared entity", notWellFormed("&bogus;"), false, nullptr, "好\n", kIdentityTitle,
       kIdentityText, 1},
      {"a manifest with a control character", notWellFormed("\x01"), false, nullptr, "好\n", kIdentityTitle,
       kIdentityText, 1},
      {"the host still runs after 'continue', then the script ends", nullptr, true, nullptr, kQuitAction + "\n",
       kQuitTitle, kQuitText, 0},
      {"the host starts while the user confirms", nullptr, false,
       [](const Scene& scene, Hosts& host) { host = scene.startHost(); }, "", kRestartedTitle, kRestartedText, 1},
      {"the folder is swapped for a link while the user confirms", nullptr, false,
       [linkInPlaceOfTheFolder](const Scene& scene, Hosts&) { linkInPlaceOfTheFolder(scene); }, "", kIdentityTitle,
       kIdentityText, 1},
      {"an older system-wide copy",
       [plugins](const Scene& scene) { fs::create_directories(scene.home() + plugins + "/Contents"); }, false, nullptr,
       "好\n", kOlderCopyTitle, kOlderCopyText, 1},
      {"nothing installed", [](const Scene& scene) { fs::remove_all(scene.target()); }, false, nullptr, "",
       kNothingTitle, kNothingText, 0},
      {"the install folder is a link to a package", linkInPlaceOfTheFolder, false, nullptr, "好\n", kIdentityTitle,
       kIdentityText, 1},
      {"a link on the way to the install folder",
       [](const Scene& scene) {
         // A link replaces one of the folders above the install folder, so the install is reached
         // only through that link.
         const std::string autodesk = scene.home() + "/Library/Application Support/Autodesk";
         fs::rename(autodesk, scene.home() + "/Autodesk");
         fs::create_directory_symlink(scene.home() + "/Autodesk", autodesk);
       },
       false, nullptr, "好\n", kIdentityTitle, kIdentityText, 1},
      {"the manifest of another product",
       manifest("<ApplicationPackage Name=\"Quodraw\" ProductCode=\"{0F6E1B7A-2C44-4D1B-9E0A-5B3C2D1E0F99}\"/>"), false,
       nullptr, "好\n", kIdentityTitle, kIdentityText, 1},
      {"a manifest whose product code comes from an external entity",
       [](const Scene& scene) {
         // Whoever read the entities would find the right code in the file, and wait forever on the pipe.
         const std::string elsewhere = scene.home() + "/elsewhere";
         // The file holds the right product code. The fifo is there so that any reader who
         // resolves the entities blocks on it.
         fs::create_directory(elsewhere);
         std::ofstream(elsewhere + "/code.txt") << "{7D3A91C2-5E48-4B06-9F1D-2C8E64A0B357}";
         ASSERT_EQ(mkfifo((elsewhere + "/pipe.fifo").c_str(), 0600), 0);
         std::ofstream(scene.target() + "/PackageContents.xml")
             << "<?xml version=\"1.0\"?>\n<!DOCTYPE ApplicationPackage [\n"
             << "  <!ENTITY code SYSTEM \"file://" << elsewhere << "/code.txt\">\n"
             << "  <!ENTITY pipe SYSTEM \"" << elsewhere << "/pipe.fifo\">\n]>\n"
             << "<ApplicationPackage Name=\"Quodline\" ProductCode=\"&code;\">&pipe;</ApplicationPackage>\n";
       },
       false, nullptr, "好\n", kIdentityTitle, kIdentityText, 1},
  };
  // Every case gets a fresh scene and install, so what one case changes never reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    if (c.withoutIcu) scene.takeAwayIcu();
    if (c.arrange) c.arrange(scene);
    // Taken after `arrange`, so the changes a case sets up on purpose are part of the state that
    // must stay.
    auto before = scene.snapshot();
    Hosts host;
    if (c.hostAtStart) host = scene.startHost();

    int status = -1;
    std::string output;
    // The uninstaller is run live, so the change can happen while its confirmation is up. The
    // snapshot is then taken again, so that only what the uninstaller does after the answer is
    // compared.
    if (c.whileConfirming) {
      InteractiveProgram uninstaller(QUODL_UNINSTALLER, {}, scene.options());
      ASSERT_TRUE(uninstaller.waitForOutput(alertLine(kConfirmTitle, kConfirmText))) << uninstaller.output();
      c.whileConfirming(scene, host);
      before = scene.snapshot();
      uninstaller.writeLine(kConfirmAction);
      uninstaller.closeInput();
      status = uninstaller.wait();
      output = uninstaller.output();
    } else {
      const CadhostRun run = scene.uninstall(c.answers);
      status = run.exitStatus;
      output = run.output;
    }
    // The host is stopped whatever the outcome. Its registration lies under "run", which
    // snapshot() skips.
    if (host) Scene::quitHost(*host);

    // The last alert must begin with the expected title and text; an earlier notice alone would
    // not pass.
    EXPECT_EQ(lastAlert(output).rfind(alertLine(c.title, c.text), 0), 0u) << output;
    EXPECT_EQ(status, c.status) << output;
    EXPECT_EQ(scene.snapshot(), before);
    EXPECT_FALSE(fs::exists(scene.trash()));
  }
}

// The trash on another volume (a small tmpfs), the install on the disk, and one item in the package that the
// user cannot remove: the install stays whole, nothing of it is left in the trash, and the notice says so and
// why. Once the obstacle is gone, the next run moves it whole, with its record.
TEST(UninstallerProgram, AMoveToATrashOnAnotherVolumeIsAllOrNothing) {
  // The user and group number every item is handed to, and the ordinary user's case runs as.
  constexpr int kNobody = 65534;
  const std::string folder = "/Contents/Linux";
  const std::string module = folder + "/Quodline.so";
  struct Case {
    const char* what;
    bool asOrdinaryUser;
    // Puts the obstacle in place; returns what takes it away, or nothing when it could not be put in place.
    std::function<std::function<void()>(const Scene&)> arrange;
    std::string blocker;  // below the install folder
    std::string reason;
  };
  const Case cases[] = {
      {"an ordinary user, and a read-only folder in the package", true,
       [folder](const Scene& scene) -> std::function<void()> {
         const std::string path = scene.target() + folder;
         // Owner write is taken off the folder, so entries inside it cannot be removed by its
         // owner, the ordinary user.
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                         fs::perm_options::replace);
         // Putting owner write back undoes the obstacle, so the second run can move the whole
         // package.
         return [path] { fs::permissions(path, fs::perms::owner_write, fs::perm_options::add); };
       },
       folder + "/", "Permission denied"},
      {"root, and an immutable module", false,
       [module](const Scene& scene) -> std::function<void()> {
         // When the flag cannot be set here, arrange returns nothing and the case is skipped.
         auto flag = std::make_shared<ScopedImmutable>(scene.target() + module);
         if (!flag->set()) return nullptr;
         return [flag] { flag->release(); };
       },
       module, "Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    std::uintmax_t bundleBytes = 0;
    for (const auto& item : fs::recursive_directory_iterator(QUODL_BUNDLE_DIR)) {
      if (item.is_regular_file()) bundleBytes += item.file_size();
    }
    // The tmpfs for the XDG data home, which holds the trash, gets twice the bundle's bytes plus 4
    // MiB. A 10 MiB bundle gives a 24 MiB volume, so the move across volumes has room.
    const SmallVolume trashVolume(scene.home() + "/.local/share", 2 * bundleBytes + 4 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(trashVolume);
    std::vector<std::string> runAs;
    if (c.asOrdinaryUser) {
      // The whole home, the trash's volume included, belongs to the user.
      ASSERT_EQ(::lchown(scene.home().c_str(), kNobody, kNobody), 0);
      for (const auto& item : fs::recursive_directory_iterator(scene.home())) {
        ASSERT_EQ(::lchown(item.path().c_str(), kNobody, kNobody), 0) << item.path();
      }
      // Drops the user id, the group id and every supplementary group before it starts the
      // uninstaller.
      runAs = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
               "--clear-groups"};
      if (!fs::exists(runAs.front())) GTEST_SKIP() << "no setpriv to run the uninstaller as an ordinary user";
    }
    const std::function<void()> undo = c.arrange(scene);
    if (!undo) GTEST_SKIP() << "the obstacle cannot be put in place here";
    // Only the entries under "Library/", where the plug-in is installed, are kept. That way only
    // the install is compared, not what a failed copy may have left on the trash volume.
    const auto installed = [&scene] {
      auto items = scene.snapshot();
      std::erase_if(items, [](const auto& item) { return item.first.rfind("Library/", 0) != 0; });
      return items;
    };
    const auto before = installed();

    const CadhostRun refused = scene.uninstall(kConfirmAction + "\n", runAs);
    EXPECT_EQ(refused.exitStatus, 1) << refused.output;
    const std::string notice = lastAlert(refused.output);
    EXPECT_EQ(notice.rfind(alertLine(kFailedTitle, kLeftWholeText), 0), 0u) << refused.output;
    // The notice names the item that blocked the move, below the install folder, and gives the
    // system's message for the error.
    EXPECT_NE(notice.find(scene.target() + c.blocker), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
    EXPECT_EQ(installed(), before);
    EXPECT_TRUE(QDLValidateUninstallTarget(scene.target(), scene.home()));
    // A copy that failed halfway must leave nothing in the trash's "files" or "info" folders. Each
    // may be missing or empty.
    for (const char* part : {"/files", "/info"}) {
      EXPECT_TRUE(!fs::exists(scene.trash() + part) || fs::is_empty(scene.trash() + part)) << part;
    }

    // With the obstacle removed, the same answers move the whole package. The module in the trash
    // has the same size as the one in the build's bundle, and the trash record sits next to it.
    undo();
    const CadhostRun moved = scene.uninstall(kConfirmAction + "\n", runAs);
    EXPECT_EQ(moved.exitStatus, 0) << moved.output;
    EXPECT_EQ(lastAlert(moved.output).rfind(alertLine(kDoneTitle, kDoneText), 0), 0u) << moved.output;
    EXPECT_FALSE(fs::exists(scene.target()));
    EXPECT_EQ(fs::file_size(scene.trash() + "/files/Quodline.bundle" + module),
              fs::file_size(std::string(QUODL_BUNDLE_DIR) + module));
    EXPECT_TRUE(fs::is_regular_file(scene.trash() + "/info/Quodline.bundle.trashinfo"));
  }
}

TEST(UninstallerProgram, MovesTheInstalledBundleToTheTrashOnceTheHostHasQuit) {
  Scene scene;
  TempFolder pictures("quodl-alerts");
  // Another application, named outside ASCII, is told apart from the host where ICU loads.
  scene.listApplication("com.example.notes", "笔记");
  // A host that crashed long ago leaves its registration behind; it does not count as running.
  std::unique_ptr<InteractiveProgram> crashed = scene.startHost();
  crashed->kill();
  ASSERT_TRUE(fs::exists(scene.registration(crashed->processIdentifier())));
  std::unique_ptr<InteractiveProgram> host = scene.startHost();

  InteractiveProgram uninstaller(QUODL_UNINSTALLER, {}, scene.options());
  // The full line includes the buttons in order, so it also pins the cancel button first and the
  // continue action second.
  ASSERT_TRUE(uninstaller.waitForOutput(alertLine(kQuitTitle, kQuitText) + " [取消] [" + kQuitAction + "]"))
      << uninstaller.output();
  // "Continue" while the host still runs asks again.
  uninstaller.writeLine(kQuitAction);
  ASSERT_TRUE(uninstaller.waitForOutput(alertLine(kQuitTitle, kQuitText))) << uninstaller.output();
  Scene::quitHost(*host);
  // "#2" answers with the second button by position, the continue action, now that no host is
  // running.
  uninstaller.writeLine("#2");
  ASSERT_TRUE(uninstaller.waitForOutput(alertLine(kConfirmTitle, kConfirmText) + " [取消] [" + kConfirmAction + "]"))
      << uninstaller.output();
  EXPECT_TRUE(fs::exists(scene.target()));  // nothing moves before the answer
  // Asks the uninstaller to save a picture of the open confirmation. The PNG signature check after
  // it runs confirms the file was written.
  uninstaller.writeLine("@render " + pictures / "confirm.png 2");
  uninstaller.writeLine("Move");  // no such button: the question stays
  ASSERT_TRUE(uninstaller.waitForOutput("The alert has no button \"Move\"")) << uninstaller.output();
  uninstaller.writeLine(kConfirmAction);
  // The last notice has a single button, and answering it ends the program with status 0.
  ASSERT_TRUE(uninstaller.waitForOutput(alertLine(kDoneTitle, kDoneText) + " [好]")) << uninstaller.output();
  uninstaller.writeLine("好");
  EXPECT_EQ(uninstaller.wait(), 0) << uninstaller.output();

  EXPECT_FALSE(fs::exists(scene.target()));
  // Only the first four bytes are compared, the high byte 0x89 followed by "PNG", as a PNG file
  // starts.
  std::ifstream png(pictures / "confirm.png", std::ios::binary);
  char signature[4] = {};
  png.read(signature, 4);
  EXPECT_EQ(std::string(signature, 4), "\x89PNG");

  // In the trash whole, with the record a file browser restores it by.
  const std::string trashed = scene.trash() + "/files/Quodline.bundle";
  EXPECT_EQ(fs::file_size(trashed + "/Contents/Linux/Quodline.so"),
            fs::file_size(std::string(QUODL_BUNDLE_DIR) + "/Contents/Linux/Quodline.so"));
  // A trash record in the XDG trash layout has exactly three lines: its header, the original path
  // with its space percent-encoded, and the deletion time.
  const std::vector<std::string> info = fileLines(scene.trash() + "/info/Quodline.bundle.trashinfo");
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[0], "[Trash Info]");
  EXPECT_EQ(info[1],
            "Path=" + scene.home() + "/Library/Application%20Support/Autodesk/ApplicationAddins/Quodline.bundle");
  EXPECT_TRUE(isDeletionDate(info[2])) << info[2];
  // Putting the folder back at its decoded Path makes it a valid install again, which shows it was
  // moved whole.
  fs::rename(trashed, percentDecoded(info[1].substr(5)));
  EXPECT_TRUE(QDLValidateUninstallTarget(scene.target(), scene.home()));
}

}  // namespace
