/*
 * Checks that the shaders and device pictures built into the program as Qt resources can be opened
 * and have the form expected of them.
 */
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

TEST(Resources, ShadersAreGlsl120)
{
    for (const char* name : {"VertexShader.glsl", "FragmentShader.glsl"}) {
        QFile file(QString(":/corvane-talvex-visualisation/shaders/fan-image/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // The line is read with its line ending, which trimming removes, so either style of ending
        // passes.
        EXPECT_EQ(file.readLine().trimmed(), QByteArray("#version 120")) << name;
    }
}

TEST(Resources, DevicePicturesArePngWithAlphaOfTheirSizes)
{
    struct Case
    {
        const char* name;
        QSize size;
    };
    for (const Case& c : {Case {"Talvex.png", {151, 98}}, Case {"Talvex_Ferrox.png", {151, 97}},
             Case {"Talvex_Marnel.png", {107, 96}}, Case {"Talvex_Quillon.png", {158, 149}}}) {
        const QString path = QString(":/corvane-talvex-visualisation/icons/devices/") + c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        // The escape ends before the P, which is not a hexadecimal digit. Checking the signature
        // matters because QImage would also load another format under this name.
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG")) << c.name;
        const QImage image(path);
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_TRUE(image.hasAlphaChannel()) << c.name;
        // A picture on a transparent ground: the corners show through, the middle does not.
        EXPECT_EQ(image.pixelColor(c.size.width() - 1, c.size.height() - 1).alpha(), 0) << c.name;
        EXPECT_EQ(image.pixelColor(c.size.width() / 2, c.size.height() / 2).alpha(), 255) << c.name;
    }
}
