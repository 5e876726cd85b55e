/*
 * Checks that a font cache asks its back end for one face per file and size, while faces of the
 * same file share one byte buffer. The fixture writes two files of different lengths into a
 * scratch search path and installs a back end that logs the address of each buffer it receives.
 * The test then requests fonts and compares those addresses, so sharing is judged by identity and
 * not by equal contents.
 */
#include "engine/render/FontCache.h"

#include "engine/render/FontBackend.h"
#include "engine/render/FontFace.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/EngineScope.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

// A back end that takes any bytes as a font and remembers what it was handed.
class RecordingBackend : public FontBackend {
public:
    struct Face : FontFace {
        explicit Face(FontBytes bytes)
            : bytes(std::move(bytes)) {}
        int getHeight() const override { return 10; }
        int getLineHeight() const override { return 12; }
        int getAscent() const override { return 8; }
        int measure(std::string_view utf8) const override { return static_cast<int>(utf8.size()); }
        Image rasterize(std::string_view) const override { return Image(1, 1); }
        FontBytes bytes;
    };

    std::unique_ptr<FontFace> open(FontBytes bytes, int) override {
        // The address is taken before the move on the next line, which leaves the parameter empty.
        opened->push_back(bytes.get());
        return std::make_unique<Face>(std::move(bytes));
    }

    // Held through a shared pointer so that the fixture can still read the log once the back end
    // itself has been given away.
    std::shared_ptr<std::vector<const std::vector<std::uint8_t>*>> opened =
        std::make_shared<std::vector<const std::vector<std::uint8_t>*>>();
};

class FontCacheTest : public testing::Test {
protected:
    void SetUp() override {
        scratch.write("face.ttf", std::string(4096, 'f'));
        scratch.write("other.ttf", std::string(100, 'o'));
        FileUtils::getInstance()->addSearchPath(scratch / "");
        auto backend = std::make_unique<RecordingBackend>();
        // The log must be picked up before install takes the back end, since the local pointer is
        // null afterwards.
        opened = backend->opened;
        FontBackend::install(std::move(backend));
    }
    void TearDown() override { test_support::EngineScope::reset(); }

    test_support::ScratchDirectory scratch;
    std::shared_ptr<std::vector<const std::vector<std::uint8_t>*>> opened;
};

// Labels open one face at several sizes; the file's bytes are held once for all of them.
TEST_F(FontCacheTest, EverySizeOfAFileSharesOneCopyOfItsBytes) {
    test_support::LogCapture log;
    FontCache* cache = FontCache::getInstance();
    ASSERT_NE(cache->getFont("face.ttf", 20), nullptr);
    ASSERT_NE(cache->getFont("face.ttf", 31), nullptr);
    ASSERT_NE(cache->getFont("other.ttf", 20), nullptr);
    EXPECT_EQ(cache->getFont("face.ttf", 20), cache->getFont("face.ttf", 20));
    // Six requests but three opens: face.ttf at 20 and at 31, and other.ttf at 20. The repeated
    // requests for size 20 add none.
    ASSERT_EQ(opened->size(), 3u);
    EXPECT_EQ((*opened)[0], (*opened)[1]);
    EXPECT_NE((*opened)[0], (*opened)[2]);
    EXPECT_EQ((*opened)[0]->size(), 4096u);
    EXPECT_EQ((*opened)[2]->size(), 100u);
    EXPECT_EQ(cache->getFontCount(), 3u);
    EXPECT_TRUE(log.empty());
}

} // namespace
