// The test fixture's modal answers close what they answer, and a modal dialog nobody closes fails the test instead of
// holding it in the dialog's event loop.
#include "app/testing/ModalAnswer.h"

#include "app/testing/FileDialogAnswer.h"
#include "app/testing/UnansweredModalGuard.h"
#include "core/testing/TemporaryFolder.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace std::chrono_literals;

namespace {

// A dialog that refuses the first accept, as a file dialog does with a choice it cannot take yet.
class ReluctantDialog : public QDialog
{
public:
    int acceptCalls = 0;

    void accept() override
    {
        if (++acceptCalls > 1) {
            QDialog::accept();
        }
    }
};

class AcceptingAnswer : public Testing::ModalAnswer
{
protected:
    bool answer(QWidget& modal) override
    {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        dialog->accept();
        return true;
    }
};

} // namespace

TEST(FileDialogAnswerTest, ChoosesAFileInADialogWhoseNameFieldAlreadyHasTheKeyboardFocus)
{
    CorvaneNerith::Testing::TemporaryFolder folder;
    const QString file = QString::fromStdString((folder.getPath() / "survey.talvex").string());
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    QFileDialog dialog(nullptr, "Open Log File", QString::fromStdString(folder.getPath().string()), "*.talvex");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setModal(true);
    dialog.show();
    // The state a loaded machine reaches before the answer looks: the dialog is the active window and its name
    // field has the focus.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<QLineEdit*>("fileNameEdit")->hasFocus(); }));

    Testing::FileDialogAnswer answer(file);
    ASSERT_TRUE(answer.waitUntilAnswered());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList {file});
    EXPECT_EQ(answer.getTitle(), "Open Log File");
}

TEST(ModalAnswerTest, IsAnsweredOnlyOnceTheDialogHasClosedAndAnswersAgainUntilItDoes)
{
    ReluctantDialog dialog;
    dialog.setModal(true);
    AcceptingAnswer answer;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.acceptCalls == 1; }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(answer.isAnswered());

    ASSERT_TRUE(answer.waitUntilAnswered());
    EXPECT_EQ(dialog.acceptCalls, 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(UnansweredModalGuardTest, ADialogLeftOpenFailsTheTestAndIsClosed)
{
    ::testing::TestPartResultArray failures;
    QDialog dialog;
    dialog.setWindowTitle("Nobody Answers");
    bool returned = false;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        const Testing::UnansweredModalGuard guard(300ms);
        QTimer::singleShot(0, [&] {
            dialog.exec();
            returned = true;
        });
        static_cast<void>(QTest::qWaitFor([&] { return returned; }, 10000));
    }
    EXPECT_TRUE(returned) << "the dialog's event loop was never left";
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("\"Nobody Answers\""));
}
