/*
 * Checks that resource lookup finds files below the configured root and gives an empty result for
 * missing files, an empty path, absolute paths and paths that climb out with "..".
 */
#include "engine/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"

namespace {

namespace fs = std::filesystem;

TEST(ApplicationTest, ResourceFilesAreFoundOnlyInsideTheResourceFolders) {
    engine::Engine engine;
    const fs::path root = fs::temp_directory_path() / "app-resources-test";
    fs::create_directories(root / "Audio");
    std::ofstream(root / "Audio" / "1001.ogg") << "x";
    // This file really exists next to the root, so an empty result for it means the path was
    // refused and not that nothing was there.
    std::ofstream(fs::temp_directory_path() / "app-outside.txt") << "x";
    // The roots are shared by the whole process, so they are put back at the end for other tests.
    const auto savedRoots = engine::Application::ResourceRoots();
    engine::Application::SetResourceRoots({root.string()});
    struct Case {
        const char* path;
        bool found;
    };
    for (const Case c :
         {Case{"Audio/1001.ogg", true}, Case{"Audio/1002.ogg", false}, Case{"", false},
          Case{"../app-outside.txt", false}, Case{"Audio/../../app-outside.txt", false},
          Case{"/etc/passwd", false}, Case{"\\etc\\passwd", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!engine::Application::FindResourceFile(c.path).empty(), c.found);
    }
    engine::Application::SetResourceRoots(savedRoots);
    fs::remove_all(root);
    fs::remove(fs::temp_directory_path() / "app-outside.txt");
}

}  // namespace
