// SPDX-License-Identifier: GPL-3.0-or-later
// "File" -> "Save": the file holds the results area byte for byte plus one line end; a save
// replaces the file whole or leaves the old one alone, and a failure is both reported on
// the standard error stream and shown to the user.

#include "failing_device.h"
#include "file_size_limit.h"
#include "modal_watch.h"
#include "model/failure.h"
#include "ui/results_file.h"
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace corvane {
namespace {

using testing::FailingDevice;
using testing::FileSizeLimit;
using testing::WindowTest;

// Triggers the Save menu item and compares the files, the error stream and the message box it
// leaves behind. The save helper stores the answers for the dialogs before it triggers the item,
// so most tests run without a real dialog; the last one drives the real one. Captured errors and
// the last message outlive a single save, so loops over failing cases clear both before each
// round. The writer is also called directly, with a device that stops early. The constant is the
// block one compute adds when pH equals the single pKa, where both fractions are one half.
const QByteArray savedBlock476 = "pH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n";

// Fatal assertions need a void function, so a file that cannot be opened is recorded as a failure
// and then reads as empty.
QByteArray contents(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

void writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class Saving : public WindowTest {
protected:
    // An empty optional stands for a cancelled file dialog. Both answers must be in place before
    // the trigger, because the whole save, including a warning box that has to be dismissed, runs
    // inside that call.
    void save(std::optional<QString> answer) {
        dialogs::setNextFileName(std::move(answer));
        dialogs::setNextAnswer(QMessageBox::Ok);
        for (QAction* menu : app.Principal->menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                if (menu->text() == "File" && item->text() == "Save") {
                    item->trigger();
                    return;
                }
            }
        }
        FAIL() << "no Save item";
    }

    QString fileName(const QString& name) const { return folder.filePath(name); }
    // Hidden entries are listed too, so that a leftover temporary file with a leading dot is
    // noticed.
    QStringList folderEntries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The failure was reported on stderr and in a warning box, both naming the file.
    void expectReported(const QString& name) {
        const std::string native = QDir::toNativeSeparators(name).toStdString();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Errors left from an earlier save would therefore make it fail.
        EXPECT_EQ(errors.text().rfind("file error: could not save \"" + native + "\": ", 0), 0u)
            << errors.text();
        const std::optional<dialogs::MessageShown> box = dialogs::lastMessage();
        ASSERT_TRUE(box.has_value()) << "no warning box";
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_TRUE(box->text.contains(QDir::toNativeSeparators(name))) << box->text.toStdString();
        // A box that held just the file name would be too short; the margin of 20 characters
        // leaves room for a sentence and a reason.
        EXPECT_GT(box->text.size(), native.size() + 20) << "no reason given";
    }

    QTemporaryDir folder;
};

TEST_F(Saving, TheDialogOffersTheThreeFiltersWithAllFilesSelected) {
    save(fileName("out.txt"));
    const std::optional<dialogs::SaveRequest> request = dialogs::lastSaveRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->nameFilters,
              (QStringList{"All Files (*)", "Python Files (*.py)", "Text Document (*.txt)"}));
    EXPECT_EQ(request->selectedNameFilter, "All Files (*)");
}

struct SavedContent {
    const char* name;
    std::function<void()> fill;
    QByteArray expected;
};

TEST_F(Saving, TheFileHoldsTheAreaAndOneMoreLineEnd) {
    // An empty area still gives a file of one byte, the line end. The last case spells out the
    // UTF-8 bytes, with c2 a0 for the no-break space. toPlainText() would turn that into an
    // ordinary space, so the saved text cannot simply come from there.
    const std::vector<SavedContent> cases{
        {"empty area", [] {}, "\n"},
        {"one compute",
         [this] {
             enterPkas("1 pKa", {"4.76"});
             computeOneValue("4.76");
         },
         savedBlock476 + "\n"},
        {"typed text, non-ASCII and no-break spaces",
         [this] { app.textResults->setPlainText(QStringLiteral("S\u00e4ure\u00a0pK\u2090\nend")); },
         QByteArray("S\xc3\xa4ure\xc2\xa0pK\xe2\x82\x90\nend\n")},
    };
    for (const SavedContent& c : cases) {
        SCOPED_TRACE(c.name);
        // Each compute appends to the area, so text from the case before would end up in this
        // file.
        app.textResults->clear();
        c.fill();
        const QString before = app.textResults->toPlainText();
        // Every case gets a file of its own, with underscores for the spaces: "empty area" is
        // saved as empty_area.
        const QString name = fileName(QString::fromLatin1(c.name).replace(' ', '_'));
        save(name);
        EXPECT_EQ(contents(name), c.expected);
        EXPECT_EQ(app.textResults->toPlainText(), before) << "saving changed the area";
    }
    EXPECT_TRUE(errors.text().empty()) << errors.text();
    EXPECT_FALSE(dialogs::lastMessage().has_value());
}

TEST_F(Saving, SavingTwiceToOneNameReplacesTheFirstFile) {
    enterPkas("1 pKa", {"4.76"});
    computeOneValue("4.76");
    computeOneValue("4.76");
    const QString name = fileName("results");
    save(name);
    // Two computes leave two blocks in the area, yet the extra line end comes once per file and
    // not once per block.
    ASSERT_EQ(contents(name), savedBlock476 + savedBlock476 + "\n");

    // The new text is shorter on purpose: if the old bytes were overwritten without being cut off,
    // their tail would follow "short".
    app.textResults->setPlainText("short");
    save(name);
    EXPECT_EQ(contents(name), "short\n");
    EXPECT_EQ(folderEntries(), QStringList{"results"});
}

TEST_F(Saving, CancellingWritesNothingAndCreatesNoFile) {
    enterPkas("1 pKa", {"4.76"});
    computeOneValue("4.76");
    // The area holds results at this point, so an empty folder afterwards is due to the cancel and
    // not to a lack of text.
    save(std::nullopt);
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(errors.text().empty());
    EXPECT_FALSE(dialogs::lastMessage().has_value());
}

TEST_F(Saving, AnUnwritableLocationIsReportedAndNothingIsReplaced) {
    const QString subfolder = fileName("a folder");
    ASSERT_TRUE(QDir().mkdir(subfolder));
    struct Place {
        const char* name;
        QString fileName;
    };
    // Three different obstacles: a parent folder that does not exist, a target that is itself a
    // folder, and a place where no file can be created. The last needs a system with /proc.
    const std::vector<Place> places{
        {"missing folder", fileName("no such folder/results.txt")},
        {"a folder's own name", subfolder},
        // Even root cannot create files there; the existing file stays as it is.
        {"read-only file system", QStringLiteral("/proc/version")},
    };
    const QByteArray kernel = contents("/proc/version");
    app.textResults->setPlainText("results");
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // expectReported looks at the start of the error text and at the last box, so both must be
        // emptied or a report from the previous place could pass for this one.
        errors.clear();
        dialogs::resetSeam();
        save(place.fileName);
        expectReported(place.fileName);
    }
    // Only the folder made at the top may remain, which also shows that the missing parent folder
    // was not created along the way.
    EXPECT_EQ(folderEntries(), QStringList{"a folder"});
    EXPECT_TRUE(QDir(subfolder).isEmpty());
    EXPECT_EQ(contents("/proc/version"), kernel);
}

TEST_F(Saving, AWriteThatStopsPartWayKeepsTheOldFile) {
    struct Case {
        const char* name;
        qsizetype areaSize;
        rlim_t limit;
    };
    // Text smaller than a file buffer and text larger than one.
    const std::vector<Case> cases{{"buffered", 1000, 100}, {"direct", 200'000, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = fileName(c.name);
        writeFile(name, "the old results\n");
        app.textResults->setPlainText(QString(c.areaSize, 'x'));
        errors.clear();
        dialogs::resetSeam();
        {
            // The limit lives in a block of its own, so it covers the save alone and not the
            // checks or the next case's setup.
            const FileSizeLimit limit(c.limit);
            save(name);
        }
        EXPECT_EQ(contents(name), "the old results\n");
        expectReported(name);
    }
    EXPECT_EQ(folderEntries(), (QStringList{"buffered", "direct"})) << "temporary files left";
}

TEST(WriteResultsText, FailsOnShortCountsErrorsAndUnencodableText) {
    struct Case {
        const char* name;
        qint64 capacity;
        FailingDevice::Mode mode;
        QString text;
        const char* reason;
        qsizetype bytesReceived;
    };
    const QString lone = QString(QChar(0xd800)); // half a surrogate pair
    // The counts include the line end: 16 characters make 17 bytes, of which the device takes 10.
    // In "last byte short" the text itself fits and only the line end is lost, which must still
    // count as a failure. The surrogate cases have ample room but expect 0 bytes, so the text has
    // to be found unencodable before anything is written.
    const std::vector<Case> cases{
        {"short count", 10, FailingDevice::Mode::ShortCount, "0123456789abcdef",
         "only 10 of 17 bytes could be written", 10},
        {"error", 0, FailingDevice::Mode::Error, "0123456789", "device full", 0},
        {"last byte short", 10, FailingDevice::Mode::ShortCount, "0123456789",
         "only 10 of 11 bytes could be written", 10},
        {"lone surrogate at the end", 100, FailingDevice::Mode::ShortCount, "ab" + lone,
         "the text holds characters that UTF-8 cannot represent", 0},
        {"lone surrogate inside", 100, FailingDevice::Mode::ShortCount, "a" + lone + "b",
         "the text holds characters that UTF-8 cannot represent", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingDevice device(c.capacity, c.mode);
        try {
            writeResultsText(device, c.text, QStringLiteral("/tmp/out.txt"));
            // Reached only if nothing was thrown. This records the failure without leaving the
            // test, so the other cases still run.
            ADD_FAILURE() << "the write succeeded";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), FailureKind::File);
            EXPECT_EQ(failure.message(),
                      std::string("could not save \"/tmp/out.txt\": ") + c.reason);
        }
        EXPECT_EQ(device.received.size(), c.bytesReceived);
    }

    // The same kind of device with enough room takes all 11 bytes, which ties the failures above
    // to the capacity and not to the device as such.
    FailingDevice roomy(100, FailingDevice::Mode::ShortCount);
    writeResultsText(roomy, QStringLiteral("0123456789"), QStringLiteral("/tmp/out.txt"));
    EXPECT_EQ(roomy.received, "0123456789\n");
}

// The real dialog, driven as a user would: "*.*" would hide names without a dot.
TEST_F(Saving, TheRealDialogListsEveryFileUnderAllFiles) {
    writeFile(fileName("README"), "x");
    writeFile(fileName("notes.txt"), "x");
    app.textResults->setPlainText("from the dialog");

    struct Seen {
        QStringList filters;
        QString selected;
        QStringList listed;
    };
    // Stays empty if the callback never gets as far as filling it, which the check after the
    // trigger relies on.
    std::optional<Seen> seen;
    // The watch has to exist before the menu item is triggered, since that call does not return
    // until the dialog is closed.
    const testing::ModalWatch<QFileDialog> watch([&](QFileDialog& dialog) {
        dialog.setDirectory(folder.path());
        auto* list = dialog.findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        QStringList listed;
        // Reads the rows from the view's own model, so names hidden by the selected filter are
        // missing here as they would be for a user. Gives true once both files are listed.
        const auto read = [&] {
            listed.clear();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row) {
                listed << list->model()->index(row, 0, root).data().toString();
            }
            listed.sort();
            return listed.size() == 2;
        };
        // The file system model fills in from a thread of its own.
        for (int wait = 0; wait < 500 && !read(); ++wait) {
            QTest::qWait(10);
        }
        // Taken before the name is typed, because Return accepts and closes the dialog.
        seen = Seen{dialog.nameFilters(), dialog.selectedNameFilter(), listed};
        auto* nameField = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameField, nullptr);
        // The name has no extension, and the last check looks for exactly "saved", so none may be
        // added under the "All Files" filter.
        QTest::keyClicks(nameField, "saved");
        QTest::keyClick(nameField, Qt::Key_Return);
    });

    for (QAction* menu : app.Principal->menuBar()->actions()) {
        if (menu->text() == "File") {
            // Relies on Save being the first item of the File menu.
            menu->menu()->actions().front()->trigger();
        }
    }
    ASSERT_TRUE(seen.has_value()) << "no dialog was shown";
    EXPECT_EQ(seen->filters,
              (QStringList{"All Files (*)", "Python Files (*.py)", "Text Document (*.txt)"}));
    EXPECT_EQ(seen->selected, "All Files (*)");
    EXPECT_EQ(seen->listed, (QStringList{"README", "notes.txt"}));
    EXPECT_EQ(contents(fileName("saved")), "from the dialog\n");
}

} // namespace
} // namespace corvane
