/*
 * Checks that TextureCache's prefetch changes nothing but timing: pictures, texture count and log
 * lines must be as if addImage had done the work alone. Tests write files, prefetch them by name,
 * then take them with addImage, which makes the texture and reports failures.
 */
#include "engine/render/TextureCache.h"

#include "RenderFixture.h"
#include "engine/render/Texture2D.h"

namespace render_test {
namespace {

class TextureCacheTest : public RenderFixture, public testing::Test {
protected:
    void SetUp() override { setUpEngine(); }
    void TearDown() override { tearDownEngine(); }

    // The lower stripe takes the remainder, so an odd height is still covered: 5 rows give 2 red
    // and 3 blue.
    static Image striped(int width, int height) {
        Image image(width, height);
        image.fillRect(0, 0, width, height / 2, kRed);
        image.fillRect(0, height / 2, width, height - height / 2, kBlue);
        return image;
    }
};

TEST_F(TextureCacheTest, PrefetchedFilesLoadAsTheSamePicturesAsFilesDecodedThere) {
    writePng("wide.png", striped(40, 10));
    writePng("tall.png", striped(6, 30));
    TextureCache* cache = TextureCache::getInstance();
    // "wide.png" is listed twice, and the repeat must cause neither a second texture nor a log
    // line.
    cache->prefetch({"wide.png", "tall.png", "wide.png"});
    EXPECT_EQ(cache->getTextureCount(), 0u) << "a prefetch loads no texture by itself";

    Texture2D* wide = cache->addImage("wide.png");
    Texture2D* tall = cache->addImage("tall.png");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(cache->addImage("wide.png"), wide);
    EXPECT_EQ(cache->getTextureCount(), 2u);

    // Same pixels as "tall.png" but not prefetched, so it is the reference for the comparison
    // below.
    writePng("plain.png", striped(6, 30));
    Texture2D* plain = cache->addImage("plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tall->getImage().width, plain->getImage().width);
    EXPECT_EQ(tall->getImage().height, plain->getImage().height);
    EXPECT_EQ(tall->getImage().pixels, plain->getImage().pixels);
    EXPECT_EQ(wide->getPixelsWide(), 40);
    EXPECT_EQ(wide->getPixelsHigh(), 10);
    EXPECT_TRUE(log.all().empty()) << log.all();
}

TEST_F(TextureCacheTest, PrefetchOfBadOrMissingFilesLeavesTheirReportToAddImage) {
    writeFixture("broken.png", "not a picture");
    TextureCache* cache = TextureCache::getInstance();
    cache->prefetch({"broken.png", "missing.png"});
    // Prefetch stays silent about both files, so each failure is logged once, by addImage.
    EXPECT_TRUE(log.all().empty()) << log.all();

    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(log.count("TextureCache: cannot decode \"broken.png\""), 1) << log.all();
    EXPECT_EQ(log.count("TextureCache: cannot find \"missing.png\""), 1) << log.all();
}

TEST_F(TextureCacheTest, EmptyingTheCacheWaitsForPrefetchesNotTaken) {
    writePng("left.png", striped(64, 64));
    TextureCache* cache = TextureCache::getInstance();
    cache->prefetch({"left.png"});
    // Called with the prefetched picture not yet taken, so work may still be pending.
    cache->removeAllTextures();
    // Taken after the cache was emptied, the file is decoded again and loads as ever.
    Texture2D* texture = cache->addImage("left.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 64);
}

} // namespace
} // namespace render_test
