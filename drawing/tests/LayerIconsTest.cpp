// The layer lists' column icons.
#include "drawing/LayerIcons.h"
#include "drawing/EditorHost.h"

#include <gtest/gtest.h>

// Each image number draws an icon of its own on a transparent ground; any
// other number none.
TEST(LayerIcons, EachImageHasItsOwnIcon) {
    QList<QImage> seen;
    for (int image : {EditorHost::ImageSelectable, EditorHost::ImageFixed, EditorHost::ImageEditable,
                      EditorHost::ImageReadOnly, EditorHost::ImageShown, EditorHost::ImageHidden}) {
        const QImage icon = LayerIcons::Image(image);
        ASSERT_EQ(icon.size(), QSize(16, 16)) << image;
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                inked += qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20) << image;
        EXPECT_LT(inked, 256) << image << ": the ground stays transparent";
        for (const QImage& other : seen)
            EXPECT_NE(icon, other) << image;
        seen << icon;
    }
    EXPECT_TRUE(LayerIcons::Image(97).isNull());
    EXPECT_TRUE(LayerIcons::Image(104).isNull());
}
