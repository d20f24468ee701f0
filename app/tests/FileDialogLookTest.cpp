// The program's own file dialog under the program's theme: the buttons of its tool bar (back, forward, parent folder,
// new folder, list and detail view) show their icons, which the toolkit always has, instead of blank squares.
#include "app/testing/AppTestSupport.h"
#include "app/testing/ModalAnswer.h"
#include "app/tests/WindowTestSupport.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QImage>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace CorvaneNerith::TalvexLumora;

namespace {

// How many colours the middle half of each tool bar button shows (1 for a blank square); then cancels the dialog.
class ToolBarLook : public Testing::ModalAnswer
{
public:
    std::map<std::string, int> colours;

protected:
    bool answer(QWidget& modal) override
    {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
                 "detailModeButton"}) {
            auto* button = dialog->findChild<QToolButton*>(name);
            if (button == nullptr) {
                continue;
            }
            const QImage image = button->grab().toImage();
            const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
            QSet<QRgb> seen;
            for (int y = middle.top(); y <= middle.bottom(); ++y) {
                for (int x = middle.left(); x <= middle.right(); ++x) {
                    seen.insert(image.pixel(x, y));
                }
            }
            colours[name] = seen.size();
        }
        dialog->reject();
        return true;
    }
};

} // namespace

TEST(FileDialogLookTest, TheOpenDialogsToolBarButtonsShowTheirIcons)
{
    Testing::RunningProgram program;
    ToolBarLook look;
    WindowTesting::part<QAbstractButton>(program.getWindow(), "openFileButton").click();
    ASSERT_TRUE(look.waitUntilAnswered());

    ASSERT_EQ(look.colours.size(), 6U) << "the dialog's tool bar buttons are not where they were";
    for (const auto& [name, count] : look.colours) {
        EXPECT_GT(count, 2) << name << " is a blank square";
    }
}
