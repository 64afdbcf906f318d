/*
 * These tests cover the skin engine: the library image embedded in the program, writing it to disk
 * and deploying it, building file paths, and choosing a private folder for the skin file. They
 * also cover applying skins through a loaded SkinEngineLibrary and detaching them. A test checks
 * an attach by looking at the application's style sheet and the properties the engine sets on
 * qApp, and checks a detach by the sheet being restored. Each fixture test works in its own
 * temporary folder and resets the application style sheet afterwards. UnusableEngine repeats the
 * apply path with libraries that cannot be used and expects the plain look.
 */
#include "auxiliary/SkinEngine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "auxiliary/SkinEngineImage.h"
#include "auxiliary/Skins.h"
#include "platform/Folders.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    // Read in binary mode, so the embedded image can be compared byte for byte.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
    // Truncates first, so the new content replaces an older file entirely.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A fresh folder of its own for each test, removed afterwards.
class SkinEngine : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep concurrent runs and different tests from sharing a
        // folder. Any leftover from an earlier run is removed first.
        folder =
            fs::temp_directory_path() / ("tarvolin-skin-" + std::to_string(getpid()) + "-" + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // Clearing the sheet keeps a skin attached in one test from affecting the next. The
        // error_code overload keeps a failed removal from throwing during teardown.
        qApp->setStyleSheet(QString());
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_F(SkinEngine, TheEmbeddedImageIsTheBuiltLibrary) {
    const std::string_view image = SkinEngineImage();
    ASSERT_GT(image.size(), 4u);
    // The image must start with the ELF magic and equal, byte for byte, the library the build
    // produced.
    EXPECT_EQ(image.substr(0, 4),
              "\x7f"
              "ELF");
    EXPECT_EQ(image, ReadFile(BUILT_SKIN_ENGINE));
}

TEST_F(SkinEngine, WritingReplacesAnOlderFile) {
    WriteFile(folder / "hrttp.dll", "an older engine");
    ASSERT_TRUE(WriteSkinEngine(folder.string()));
    EXPECT_EQ(ReadFile(folder / "hrttp.dll"), SkinEngineImage());
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SkinEngine, WritingIntoAMissingFolderFailsQuietly) {
    EXPECT_FALSE(WriteSkinEngine((folder / "missing").string()));
    // Both a folder that does not exist and an empty path give false rather than an error.
    EXPECT_FALSE(WriteSkinEngine(""));
}

TEST_F(SkinEngine, DeployWritesIntoTheRunDirectory) {
    // The run directory is expected to be the folder of the running executable, resolved through
    // /proc.
    const fs::path runDirectory = fs::canonical("/proc/self/exe").parent_path();
    ASSERT_EQ(platform::RunDirectory(), runDirectory.string());
    DeploySkinEngine();
    EXPECT_EQ(ReadFile(runDirectory / "hrttp.dll"), SkinEngineImage());
}

TEST(SkinEnginePaths, OneSeparatorBeforeEachFileName) {
    // Trailing separators collapse to one: "/tmp/user//" gives "/tmp/user/1.she", and the root "/"
    // gives "/1.she".
    const std::pair<std::string, std::string> skinFiles[] = {{"/tmp/user", "/tmp/user/1.she"},
                                                             {"/tmp/user/", "/tmp/user/1.she"},
                                                             {"/tmp/user//", "/tmp/user/1.she"},
                                                             {"/", "/1.she"}};
    for (const auto& [temp, expected] : skinFiles)
        EXPECT_EQ(SkinFilePath(temp), expected) << temp;
    EXPECT_EQ(SkinEnginePath("/opt/tarvolin"), "/opt/tarvolin/hrttp.dll");
    EXPECT_EQ(SkinEnginePath("/"), "/hrttp.dll");
    // An empty folder gives an empty engine path, not a bare file name.
    EXPECT_EQ(SkinEnginePath(""), "");
}

// True when a file of that path is mapped into this process.
bool IsLoaded(const fs::path& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() > library.string().size() && line.ends_with(" " + library.string())) return true;
    return false;
}

// What the engine says it was last attached with.
QVariant AttachedFile() {
    // Properties the engine sets on qApp when it attaches. After a detach they are no longer
    // valid.
    return qApp->property("skinhSkinFile");
}
QVariant AttachedReserved() {
    return qApp->property("skinhReserved");
}

// Sets (or with nullptr unsets) an environment variable for the life of the object.
class EnvironmentOverride {
public:
    // The name is kept as a pointer, so it must outlive the object. String literals are used here.
    // The previous value is saved and restored, or unset again if there was none.
    EnvironmentOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvironmentOverride() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

int ModeOf(const fs::path& path) {
    struct stat info {};
    // lstat reports a symlink's own mode rather than its target's. Only the permission bits are
    // kept; -1 means nothing is at the path.
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

TEST_F(SkinEngine, SkinNineteenIsAppliedThroughTheDeployedEngineAndDetached) {
    DeploySkinEngine();
    // With the runtime folder unset, the skin file goes under TMPDIR, which is the test folder
    // here.
    const EnvironmentOverride runtime("XDG_RUNTIME_DIR", nullptr);
    const EnvironmentOverride temp("TMPDIR", folder.c_str());  // no trailing separator
    ApplySkin(19);

    // Not in the temporary folder itself, which every user shares: in a private folder of ours.
    const fs::path ours = folder / ("tarvolin-" + std::to_string(::geteuid()));
    // The private folder is named after the effective user id and created with mode 0700.
    EXPECT_EQ(ModeOf(ours), 0700);
    const fs::path skinFile = ours / "1.she";
    EXPECT_EQ(ReadFile(skinFile), SkinData(19));
    EXPECT_TRUE(IsLoaded(fs::path(platform::RunDirectory()) / "hrttp.dll"));
    EXPECT_EQ(AttachedFile().toString().toStdString(), skinFile.string());
    ASSERT_TRUE(AttachedReserved().isValid());
    // The reserved argument is passed as an empty string, so the property exists but is empty.
    EXPECT_EQ(AttachedReserved().toString(), QString());
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(SkinData(19)));

    DetachSkin();
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_FALSE(AttachedFile().isValid());

    // The engine stays loaded: a second attach goes through it again. With a private runtime
    // folder, the file goes into a folder of ours there, not straight into the shared one.
    const fs::path runtimeFolder = folder / "runtime";
    fs::create_directory(runtimeFolder);
    // The runtime folder is used only when it is private, so the test makes it mode 0700 first.
    ASSERT_EQ(::chmod(runtimeFolder.c_str(), 0700), 0);
    const EnvironmentOverride privateRuntime("XDG_RUNTIME_DIR", runtimeFolder.c_str());
    ApplySkin(3);
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(SkinData(3)));
    EXPECT_EQ(ReadFile(runtimeFolder / "tarvolin" / "1.she"), SkinData(3));
    EXPECT_EQ(AttachedFile().toString().toStdString(), (runtimeFolder / "tarvolin" / "1.she").string());
    // The file goes into a "tarvolin" folder inside the runtime folder, never directly into the
    // runtime folder.
    EXPECT_FALSE(fs::exists(runtimeFolder / "1.she"));
    DetachSkin();
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST_F(SkinEngine, TheImagesTheSkinsReferToComeWithTheEngine) {
    ASSERT_TRUE(WriteSkinEngine(folder.string()));
    SkinEngineLibrary engine(SkinEnginePath(folder.string()));
    // Detach returns a count. Zero here shows the library loaded and that nothing was attached
    // yet.
    ASSERT_EQ(engine.Detach(), 0);  // loaded, nothing attached yet
    // Captures the path inside each url(...) of every skin sheet. Each path must load as an image
    // while the engine is loaded, and at least one must exist across all skins.
    const QRegularExpression url(R"(url\(([^)]*)\))");
    int images = 0;
    for (int n = 1; n <= kSkinCount; ++n) {
        const QString sheet = QString::fromStdString(SkinData(n));
        for (const QRegularExpressionMatch& match : url.globalMatch(sheet)) {
            EXPECT_FALSE(QImage(match.captured(1)).isNull()) << n << ": " << match.captured(1).toStdString();
            ++images;
        }
    }
    EXPECT_GT(images, 0);
}

TEST_F(SkinEngine, ASkinNumberOutsideTheRangeAttachesTheFileThatIsThere) {
    DeploySkinEngine();
    const std::string own = "QWidget { color: #123456; }";
    WriteFile(folder / "1.she", own);
    SkinEngineLibrary engine(SkinEnginePath(platform::RunDirectory()));
    // Skin 0 is outside 1..kSkinCount, so no data is written. The file already in the folder is
    // attached as it is, and Detach reports one detachment.
    ApplySkin(engine, 0, folder.string());
    EXPECT_EQ(ReadFile(folder / "1.she"), own);
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(own));
    EXPECT_EQ(engine.Detach(), 1);
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST_F(SkinEngine, DetachRestoresTheApplicationsOwnSheet) {
    ASSERT_TRUE(WriteSkinEngine(folder.string()));
    const QString own = "QLabel { color: green; }";
    // The sheet set before attaching is what Detach brings back, rather than an empty sheet.
    qApp->setStyleSheet(own);
    SkinEngineLibrary engine(SkinEnginePath(folder.string()));
    ApplySkin(engine, 19, folder.string());
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(SkinData(19)));
    EXPECT_EQ(engine.Detach(), 1);
    EXPECT_EQ(qApp->styleSheet(), own);
}

TEST(SkinFolder, IsAPrivateFolderOfOursOrNone) {
    const fs::path base = fs::temp_directory_path() / ("tarvolin-skin-folder-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "runtime");
    fs::create_directories(base / "elsewhere");
    ASSERT_EQ(::chmod((base / "elsewhere").c_str(), 0755), 0);
    const std::string runtime = (base / "runtime").string();
    const std::string temp = base.string();
    const std::string inRuntime = runtime + "/tarvolin";
    const std::string inTemp = (base / ("tarvolin-" + std::to_string(::geteuid()))).string();

    // The runtime folder is used only when it is a private folder of ours; then a folder of ours in it.
    ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
    EXPECT_EQ(SkinFolder(runtime, temp), inTemp);
    EXPECT_EQ(SkinFolder("relative/runtime", temp), inTemp);
    EXPECT_EQ(SkinFolder("", temp), inTemp);
    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
    EXPECT_EQ(SkinFolder(runtime, temp), inRuntime);

    // Something else under our name in either place is never used: in the runtime folder the
    // temporary one takes over, under the temporary folder there is none.
    struct Squatter {
        const char* name;
        bool (*make)(const std::string& at, const std::string& elsewhere);  // false: cannot here
    };
    const Squatter squatters[] = {
        {"a link to a folder",
         [](const std::string& at, const std::string& elsewhere) {
             return ::symlink(elsewhere.c_str(), at.c_str()) == 0;
         }},
        {"a file",
         [](const std::string& at, const std::string&) {
             WriteFile(at, "x");
             return fs::is_regular_file(at);
         }},
        {"another user's folder",
         [](const std::string& at, const std::string&) {
             // Changing the owner needs privileges. Where it fails, the squatter is skipped rather
             // than failing the test.
             return ::mkdir(at.c_str(), 0700) == 0 && ::chown(at.c_str(), 4242, 4242) == 0;
         }},
    };
    struct Place {
        const char* name;
        std::string runtime;
        std::string ours;
        std::string instead;
    };
    // A squatter in the runtime folder makes the temporary folder take over. A squatter under the
    // temporary folder leaves no folder at all (empty result).
    const Place places[] = {{"in the runtime folder", runtime, inRuntime, inTemp},
                            {"under the temporary folder", "", inTemp, ""}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        fs::remove_all(place.ours);
        EXPECT_EQ(SkinFolder(place.runtime, temp), place.ours);
        EXPECT_EQ(ModeOf(place.ours), 0700);
        // An existing folder of ours that was widened to 0777 is narrowed back to 0700. The
        // trailing "/" on the temporary folder does not change the chosen path.
        ASSERT_EQ(::chmod(place.ours.c_str(), 0777), 0);
        EXPECT_EQ(SkinFolder(place.runtime, temp + "/"), place.ours);
        EXPECT_EQ(ModeOf(place.ours), 0700) << "an older one of ours is narrowed";
        for (const Squatter& squatter : squatters) {
            SCOPED_TRACE(squatter.name);
            fs::remove_all(place.ours);
            // The fallback folder is removed too, so every squatter case starts without it.
            fs::remove_all(inTemp);
            if (!squatter.make(place.ours, (base / "elsewhere").string())) {
                std::printf("skipped %s: cannot be made here\n", squatter.name);
                continue;
            }
            const int modeBefore = ModeOf(place.ours);
            EXPECT_EQ(SkinFolder(place.runtime, temp), place.instead);
            // A squatter is never changed. A link is not followed, so its target keeps mode 0755.
            EXPECT_EQ(ModeOf(place.ours), modeBefore);
            EXPECT_EQ(ModeOf(base / "elsewhere"), 0755) << "a link's target is left as it is";
        }
    }
    fs::remove_all(base);
}

TEST_F(SkinEngine, OnlyASkinFileOfOursIsAttached) {
    DeploySkinEngine();
    SkinEngineLibrary engine(SkinEnginePath(platform::RunDirectory()));
    const std::string theirs = "QWidget { color: #654321; }";
    WriteFile(folder / "1.she", theirs);
    // Giving the file to another user needs privileges, so the test is skipped where that fails.
    if (::chown((folder / "1.she").c_str(), 4242, 4242) != 0) GTEST_SKIP() << "cannot give a file away here";
    // Unlike the file in the out-of-range test, a file owned by someone else is not attached.
    ApplySkin(engine, 0, folder.string());  // no skin of ours to write: the file there is theirs
    EXPECT_EQ(qApp->styleSheet(), QString());
    // A skin in range overwrites the foreign file with our data, which is then attached.
    ApplySkin(engine, 19, folder.string());  // replaced by ours, which is attached
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(SkinData(19)));
    engine.Detach();
}

struct Unusable {
    const char* name;
    // The name also becomes the instance's test name.
    std::string library;  // empty: a file of garbage in the test's folder
};

class UnusableEngine : public SkinEngine, public testing::WithParamInterface<Unusable> {};

TEST_P(UnusableEngine, KeepsThePlainLook) {
    std::string library = GetParam().library;
    if (library.empty()) {
        library = (folder / "hrttp.dll").string();
        // The content cannot be loaded as a library.
        WriteFile(library, "MZ this is no library");
    }
    SkinEngineLibrary engine(library);
    ApplySkin(engine, 19, folder.string());
    // The skin file is still written even though the library cannot be used.
    EXPECT_EQ(ReadFile(folder / "1.she"), SkinData(19));
    EXPECT_EQ(qApp->styleSheet(), QString());
    // With no usable library, both calls return nullopt instead of a count, and the style sheet
    // stays empty.
    EXPECT_EQ(engine.AttachEx((folder / "1.she").string(), ""), std::nullopt);
    EXPECT_EQ(engine.Detach(), std::nullopt);
    EXPECT_EQ(qApp->styleSheet(), QString());
}

// The three cases are a path that does not exist, a file that is not a library, and a library
// built without the skin functions.
INSTANTIATE_TEST_SUITE_P(Libraries, UnusableEngine,
                         testing::Values(Unusable{"Missing", "/nonexistent/hrttp.dll"},
                                         Unusable{"NotALibrary", ""},
                                         Unusable{"WithoutSkinFunctions", SKINLESS_LIBRARY}),
                         [](const testing::TestParamInfo<Unusable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarvolin
