// The real `klondike` program playing a script that taps the menu's real buttons and rows, as a
// player would: what the frame shows afterwards and what the settings file keeps.
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Surface pixels of a 720 x 1280 run without ads (no banner band): the bar's buttons stand on
// the foot of the screen, the popups in its middle.
constexpr const char* kScript = R"(wait 90
# the menu button opens the panel, then the theme button
tap 65 1260
wait 20
tap 301 1260
wait 20
# the third background, then the fourth card back
tap 400 595
wait 40
tap 486 740
wait 20
# the settings button, then its first row: draw three
tap 537 1260
wait 20
tap 300 428
wait 30
screenshot settings.png
# a tap on the table closes the popup
tap 360 1000
wait 200
screenshot table.png
quit
)";

TEST(MenuScriptRunTest, TappedThemeAndSettingsRowsShowAndStayInTheSettingsFile) {
    const fs::path dir =
        fs::temp_directory_path() / ("klondike_menu_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "menus.txt") << kScript;
    const std::string command = "cd '" + dir.string() + "' && SDL_AUDIODRIVER=dummy '" +
                                KLONDIKE_BINARY +
                                "' --headless --no-ads --seed 4 --data-dir data --script "
                                "menus.txt >out.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(dir / "err.txt");

    std::string settings;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data")) {
        if (entry.path().filename() == "settings.json") {
            settings = readFile(entry.path());
        }
    }
    EXPECT_NE(settings.find("\"bgnum\": 3"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"uranum\": 4"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"draw3\": true"), std::string::npos) << settings;

    // The third background is red where the first is green: the table's open middle.
    const std::string bytes = readFile(dir / "table.png");
    engine::Image shot;
    ASSERT_TRUE(engine::sdl::SdlImageCodec().decode(
        std::vector<std::uint8_t>(bytes.begin(), bytes.end()), shot));
    const engine::Color4B middle = shot.pixelAt(360, 900);
    EXPECT_GT(middle.r, middle.g + 20) << int{middle.r} << " " << int{middle.g};
    if (!HasFailure()) {
        fs::remove_all(dir);
    }
}

} // namespace
