/*
 * Tests texture loading through the TextureManager singleton with the live GL context from
 * GLFixture. SetUp makes the scratch directory the manager's path; PNGs are written there and
 * loaded by base name. Checks cover size and mipmap levels and caching, and sampling onto a screen
 * quad through a small UV program. They also cover error lines for unreadable files and that
 * failures are retried, replacing and releasing GL objects, and filter and storage calls on the
 * bound texture.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <memory>
#include <string>
#include <vector>

#include "render/GLHeaders.h"
#include "render/RenderTestSupport.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

// Passes UV through with no transform, so the quad's positions are used directly as clip
// coordinates.
const char* kUVVertex = R"(#version 330 core
in vec3 in_Position;
in vec2 in_UV;
out vec2 uv;
void main() {
    uv = in_UV;
    gl_Position = vec4(in_Position, 1.0);
})";
const char* kSampleFragment = R"(#version 330 core
uniform sampler2D textureSampler;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(textureSampler, uv); })";

class TextureGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        textures = TextureManager::getInstance();
        textures->setPath(scratchDirectory() + "/");
    }

    // A PNG of width x height whose four quadrants have the four colours (bottom-left first in
    // GL terms: the file's first rows are the texture's bottom rows).
    void writePng(const std::string& name, unsigned width, unsigned height,
                  const Pixel (&quadrants)[4]) {
        // RGBA, four bytes per pixel, row by row from the file's first row.
        std::vector<unsigned char> image;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                // Adds 2 for the upper half of rows and 1 for the right half of columns; with
                // width 6 and height 4, pixel x 4, y 3 takes quadrant 3.
                const Pixel& p = quadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
                image.insert(image.end(), {p.r, p.g, p.b, p.a});
            }
        ASSERT_EQ(lodepng::encode(scratchDirectory() + "/" + name + ".png", image, width, height),
                  0u);
    }

    TextureManager* textures = nullptr;
};

// The fourth quadrant is half transparent, so sampling must keep alpha.
const Pixel kQuadrants[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};

TEST_F(TextureGLTest, PngLoadsWithItsSizeAndMipmaps) {
    writePng("bricks", 6, 4, kQuadrants);
    CoutCapture capture;
    TextureBase* texture = textures->getTexture("bricks");
    ASSERT_NE(texture, nullptr) << capture.str();
    EXPECT_EQ(texture->getWidth(), 6u);
    EXPECT_EQ(texture->getHeight(), 4u);
    const std::string file = scratchDirectory() + "/bricks.png";
    // A successful load logs exactly two lines, the second naming the GL texture.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "[Information] image " + file + " loaded and decodded",
                  "[Information] texture ID: " + std::to_string(texture->getTextureName())}));

    texture->bind();
    struct Case {
        int level, width, height;
    } levels[] = {{0, 6, 4}, {1, 3, 2}, {2, 1, 1}};
    for (const Case& c : levels) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.level, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, c.width) << "level " << c.level;
        EXPECT_EQ(height, c.height) << "level " << c.level;
    }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // Trilinear minification shows the mipmaps are used.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    texture->unbind();

    // Cached: the same object, without reading the file again.
    capture.clear();
    // The same pointer and an empty log mean the cached entry was returned.
    EXPECT_EQ(textures->getTexture("bricks"), texture);
    EXPECT_EQ(capture.str(), "");
}

TEST_F(TextureGLTest, SampledTextureAppearsOnScreen) {
    writePng("quarters", 8, 8, kQuadrants);
    TextureBase* texture = textures->getTexture("quarters");
    ASSERT_NE(texture, nullptr);
    // The test owns the built program, deleted when the test ends.
    std::unique_ptr<ShaderProgramBase> program(buildProgram(kUVVertex, kSampleFragment));
    ASSERT_TRUE(program);
    program->use();
    program->setTextureSampler(0);
    texture->activateDraw();
    GLBaseStructure quad;
    // The quad fills the framebuffer, so each quarter point falls inside one texture quadrant.
    upload(quad, screenQuad());
    quad.draw();
    texture->unbind();
    const int quarter = kWidth / 4, threeQuarters = 3 * kWidth / 4;
    EXPECT_EQ(pixel(quarter, quarter), kQuadrants[0]);
    EXPECT_EQ(pixel(threeQuarters, quarter), kQuadrants[1]);
    EXPECT_EQ(pixel(quarter, threeQuarters), kQuadrants[2]);
    EXPECT_EQ(pixel(threeQuarters, threeQuarters), kQuadrants[3]);
}

TEST_F(TextureGLTest, FailedLoadsAreReportedAndTriedAgain) {
    writeFile("garbage.png", "this is not a picture");
    writePng("whole", 4, 4, kQuadrants);
    std::vector<unsigned char> bytes;
    ASSERT_EQ(lodepng::load_file(bytes, scratchDirectory() + "/whole.png"), 0u);
    // Half of a valid PNG gives a file the decoder starts but cannot finish.
    bytes.resize(bytes.size() / 2);
    ASSERT_EQ(lodepng::save_file(bytes, scratchDirectory() + "/truncated.png"), 0u);

    for (const char* name : {"absent", "garbage", "truncated"}) {
        const std::string file = scratchDirectory() + "/" + name + ".png";
        // Two attempts show a failure is not remembered: the second call reads and reports again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            CoutCapture capture;
            EXPECT_EQ(textures->getTexture(name), nullptr) << "case " << name;
            std::vector<std::string> lines = capture.lines();
            ASSERT_EQ(lines.size(), 3u) << "case " << name << "\n" << capture.str();
            // The decoder's own number and text.
            const std::string prefix = "[ERROR] decoder error ";
            ASSERT_EQ(lines[0].compare(0, prefix.size(), prefix), 0) << lines[0];
            // stoul stops at the colon, leaving just the decoder's number.
            unsigned code = std::stoul(lines[0].substr(prefix.size()));
            EXPECT_EQ(lines[0], prefix + std::to_string(code) + ": " + lodepng_error_text(code));
            EXPECT_EQ(lines[1], std::string("[ERROR] Texture not loaded: ") + name);
            EXPECT_EQ(lines[2], "[ERROR] filename information: " + file);
        }
    }
    // No failed name was left in the manager's map.
    EXPECT_TRUE(textures->getTextures().empty());
}

TEST_F(TextureGLTest, ReleasingTexturesDeletesTheirGLObjects) {
    writePng("one", 2, 2, kQuadrants);
    writePng("two", 2, 2, kQuadrants);
    std::vector<unsigned int> names;
    {
        CoutCapture quiet;
        for (const char* name : {"one", "two"})
            names.push_back(textures->getTexture(name)->getTextureName());
        // Loading a name again replaces the entry without losing the old texture.
        names.push_back(textures->createTextureBase("one")->getTextureName());
    }
    // Still two entries, so the reloaded texture took the place of the first "one".
    EXPECT_EQ(textures->getTextures().size(), 2u);
    // Every name except the first must still be a texture; the first is accepted either way.
    for (unsigned int name : names) EXPECT_TRUE(glIsTexture(name) || name == names[0]);
    // Release must empty the map and delete every GL name, the first included.
    textures->releaseTextures();
    EXPECT_TRUE(textures->getTextures().empty());
    for (unsigned int name : names) EXPECT_FALSE(glIsTexture(name)) << "texture " << name;
}

TEST_F(TextureGLTest, StorageAndFiltersActOnTheBoundTexture) {
    TextureBase fresh;
    // A separately generated texture, whose name the loaded one must not share.
    ASSERT_TRUE(fresh.generate());
    const unsigned int freshName = fresh.getTextureName();

    writePng("plain", 4, 2, kQuadrants);
    TextureBase* texture = textures->getTexture("plain");
    ASSERT_NE(texture, nullptr);
    texture->bind();
    texture->setMinFilter(GL_NEAREST);
    texture->setMagFilter(GL_NEAREST);
    // Immutable storage is checked through GL_TEXTURE_IMMUTABLE_FORMAT and a level 0 width of 4.
    texture->createStorage(GL_RGBA8);
    GLint minFilter = 0, magFilter = 0, immutable = 0, width = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    // The queries above run before unbinding, since they read whatever is bound to GL_TEXTURE_2D.
    texture->unbind();
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
    EXPECT_EQ(immutable, GL_TRUE);
    EXPECT_EQ(width, 4);
    EXPECT_NE(freshName, texture->getTextureName());
}

}  // namespace
}  // namespace velmur::test
