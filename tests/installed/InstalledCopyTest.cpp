/*
 * Checks where the program puts its export folder and its skin engine when it runs from a writable
 * build tree and when it runs from an installed prefix, and how it finds the user's documents
 * folder. Each test works in a temporary folder named after the process and the test, with a home
 * folder inside it, and ScopedEnv points HOME and XDG_CONFIG_HOME there and restores them when the
 * test ends. main selects the offscreen Qt platform and makes a QApplication before the tests run,
 * since the skin test reads and sets the application's style sheet.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <optional>

#include "auxiliary/SkinEngine.h"
#include "auxiliary/Skins.h"
#include "platform/Folders.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is kept only if the variable was set, so the destructor either puts it back or
    // unsets it.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { old_ ? (void)setenv(name_, old_->c_str(), 1) : (void)unsetenv(name_); }
    // A copy would restore the variable a second time when it is destroyed.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder of its own for each test, and a home in it, so no real folder is touched.
class InstalledCopy : public testing::Test {
protected:
    // The process id and the test name in the folder name keep concurrent runs apart; removing the
    // folder first clears anything an earlier run left behind.
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("tarvolin-installed-" + std::to_string(getpid()) + "-" + test->name());
        home = root / "home";
        fs::remove_all(root);
        fs::create_directories(home / ".config");
    }
    // The error_code overload keeps a failed removal from throwing during teardown.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Each call replaces the whole file, since ofstream truncates it.
    void WriteUserDirs(const std::string& content) {
        std::ofstream(home / ".config" / "user-dirs.dirs") << content;
    }
    fs::path root;
    fs::path home;
};

// A writable run directory keeps the folder beside itself; otherwise it goes into the documents
// folder, with a trailing slash not doubled ("/home/u/" and "/" both give a single slash before
// the name); an empty documents folder or an empty run directory gives an empty result, even when
// the run directory is writable.
TEST_F(InstalledCopy, ExportFolderIsBesideAWritableProgramElseInTheDocuments) {
    struct Case {
        std::string runDirectory;
        bool writable;
        std::string documents;
        std::string expected;
    } const cases[] = {
        {"/work/build/bin", true, "/home/u/Documents", "/work/build/bin/导出表格"},
        {"/usr/bin", false, "/home/u/Documents", "/home/u/Documents/导出表格"},
        {"/usr/bin", false, "/home/u/", "/home/u/导出表格"},
        {"/", false, "/", "/导出表格"},
        {"/usr/bin", false, "", ""},
        {"", true, "/home/u", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ExportFolderFor(c.runDirectory, c.writable, c.documents), c.expected)
            << c.runDirectory << " " << c.writable << " " << c.documents;
}

TEST_F(InstalledCopy, DocumentsFolderComesFromUserDirsElseHome) {
    // HOME is given with a trailing slash, yet every result below is expected without one.
    ScopedEnv homeEnv("HOME", home.string() + "/");
    ScopedEnv configEnv("XDG_CONFIG_HOME", (home / ".config").string());

    EXPECT_EQ(platform::DocumentsFolder(), home.string()) << "no setting";

    // The documents line is read even with leading spaces, and $HOME in it is replaced, but the
    // result only counts once the folder exists.
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
    EXPECT_EQ(platform::DocumentsFolder(), home.string()) << "a folder that does not exist";

    fs::create_directories(home / "文档");
    EXPECT_EQ(platform::DocumentsFolder(), (home / "文档").string());

    fs::create_directories(root / "elsewhere");
    // An absolute path is taken as it stands, less its trailing slash.
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"" + (root / "elsewhere").string() + "/\"\n");
    EXPECT_EQ(platform::DocumentsFolder(), (root / "elsewhere").string()) << "an absolute path";

    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    EXPECT_EQ(platform::DocumentsFolder(), home.string()) << "documents set to the home folder";

    WriteUserDirs("XDG_DOCUMENTS_DIR=\"Documents\"\n");
    EXPECT_EQ(platform::DocumentsFolder(), home.string()) << "a relative path is no folder";
}

TEST_F(InstalledCopy, WritableFolders) {
    // Only an existing directory counts: a missing path, a plain file and the empty string are all
    // refused.
    EXPECT_TRUE(platform::IsWritableFolder(root.string()));
    EXPECT_FALSE(platform::IsWritableFolder((root / "missing").string()));
    std::ofstream(root / "plain") << "x";
    EXPECT_FALSE(platform::IsWritableFolder((root / "plain").string()));
    EXPECT_FALSE(platform::IsWritableFolder(""));
    // A build tree can be written, so its copy keeps the export folder beside itself.
    EXPECT_EQ(platform::ExportFolder(), platform::RunDirectory() + "/导出表格");
}

TEST_F(InstalledCopy, AWritableRunDirectoryGetsTheEngineBesideTheProgram) {
    const fs::path bin = root / "unpacked";
    fs::create_directories(bin);
    // In a writable run directory the engine's folder is that directory, and deploying writes the
    // library into it.
    EXPECT_EQ(SkinEngineFolder(bin.string(), true), bin.string());
    EXPECT_TRUE(DeploySkinEngine(bin.string(), true));
    EXPECT_TRUE(fs::exists(bin / "hrttp.dll"));
}

TEST_F(InstalledCopy, AnInstalledCopyWritesNothingAndLoadsThePackagedEngine) {
    const fs::path prefix = root / "usr";
    const fs::path bin = prefix / "bin";
    const fs::path libraries = prefix / PRIVATE_LIBDIR;
    fs::create_directories(bin);
    fs::create_directories(libraries);

    // For an installed copy the engine is looked for in the prefix's private library folder,
    // deploying reports false, and the program's folder stays empty.
    EXPECT_EQ(SkinEngineFolder(bin.string(), false), libraries.string());
    EXPECT_FALSE(DeploySkinEngine(bin.string(), false));
    EXPECT_TRUE(fs::is_empty(bin)) << "nothing is written beside an installed program";

    // Before the package's engine is there the window keeps its plain look; with it, it is skinned.
    const fs::path temp = root / "tmp";
    fs::create_directories(temp);
    {
        SkinEngineLibrary missing(SkinEnginePath(SkinEngineFolder(bin.string(), false)));
        // With no library in place, Detach returns no value.
        EXPECT_FALSE(missing.Detach().has_value());
    }
    fs::copy_file(BUILT_SKIN_ENGINE, libraries / "hrttp.dll");
    SkinEngineLibrary engine(SkinEnginePath(SkinEngineFolder(bin.string(), false)));
    // Applying a skin sets the application's style sheet to that skin's data, and detaching the
    // engine clears it again.
    ApplySkin(engine, 19, temp.string());
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(SkinData(19))) << "the packaged engine";
    EXPECT_TRUE(engine.Detach().has_value());
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_TRUE(fs::is_empty(bin));
}

}  // namespace
}  // namespace tarvolin

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
