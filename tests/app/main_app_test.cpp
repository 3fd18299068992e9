/*
 * Follows the program's life from start-up to shut-down with its services replaced by lambdas:
 * starting the sockets, stopping them, and running the main dialog. Start-up resets the global
 * state and notes the working folder, then runs the dialog if the sockets started; shut-down
 * deletes the unit link and stops the sockets. Much of the state is global, so the tests reset the
 * image first and plant wrong values that start-up has to replace.
 */
#include "app/main_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/main_dialog_form.h"
#include "link/unit_link.h"
#include "phonebook/call_history.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "testing/fake_message_box.h"
#include "tests/support/image_fixture.h"
#include "tests/support/recording_main_view.h"
#include "tests/support/temp_folder.h"

namespace {

// A unit link that counts its deletions.
class CountedLink : public CUnitLink {
public:
    explicit CountedLink(int& deletions) : CUnitLink(NO_WINDOW), m_deletions(deletions) {}
    // Counts through a reference to the test's own variable, which must outlive the link.
    ~CountedLink() override { ++m_deletions; }

private:
    int& m_deletions;
};

TEST(MainAppTest, StartUpPreparesTheStateBeforeTheMainDialogRuns) {
    ResetImageForTest();
    // Each value planted here differs from the one expected inside the dialog, so the checks there
    // cannot pass on leftovers.
    g_duplicateCheck = 0;
    g_duplicateCount = 7;
    g_speedDialMemoryMode[0] = 2;
    g_extensionUsageIndex[0].count = 3;
    int starts = 0, stops = 0, dialogs = 0;
    CMainApp app(AppServices{[&] { return ++starts, 0; }, [&] { ++stops; },
                             [&](CMainApp& running) {
                                 ++dialogs;
                                 EXPECT_EQ(&running, &App());
                                 EXPECT_EQ(running.m_unitLink, nullptr);
                                 EXPECT_EQ(g_duplicateCheck, 1);
                                 EXPECT_EQ(g_duplicateCount, 0);
                                 EXPECT_EQ(g_speedDialMemoryMode[0], 1);
                                 EXPECT_EQ(g_extensionUsageIndex[0].count, 0);
                                 EXPECT_EQ(g_extensionUsageIndex[107].entry[29], -1);
                                 char cwd[4096];
                                 // A fatal assertion here leaves the lambda alone; the calls after
                                 // InitInstance still run.
                                 ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
                                 EXPECT_EQ(g_workingFolder, cwd);
                                 EXPECT_EQ(stops, 0);
                             }});
    // The whole dialog runs inside InitInstance, and false tells the caller that no message loop
    // is to follow. ExitInstance is called by hand, as Run is not used here.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(stops, 1);
}

TEST(MainAppTest, ACurrentDirectoryTooLongForTheWorkingFolderLeavesItEmpty) {
    ResetImageForTest();
    TempFolder folder;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // Folders of exactly WORKING_FOLDER_LIMIT bytes and of one byte more.
    const std::string fits = folder.Path() + "/" + std::string(200, 'a') + "/" +
                             std::string(WORKING_FOLDER_LIMIT - folder.Path().size() - 202, 'b');
    // For a folder path of P bytes the sum is P + 1 + 200 + 1 + (LIMIT - P - 202) = LIMIT. Two
    // levels are used because one name may hold at most 255 bytes on common file systems.
    ASSERT_EQ(fits.size(), WORKING_FOLDER_LIMIT);
    std::filesystem::create_directories(fits);
    std::filesystem::create_directory(fits + "c");
    for (const std::string& current : {fits, fits + "c"}) {
        ASSERT_EQ(::chdir(current.c_str()), 0);
        // The old text must go in both rounds: the longer path has to empty the string, not leave
        // it alone.
        g_workingFolder = "stale";
        CMainApp app(AppServices{[] { return 0; }, [] {}, [](CMainApp&) {}});
        app.Run();
        EXPECT_EQ(g_workingFolder, current.size() <= WORKING_FOLDER_LIMIT ? current : "") << current.size();
    }
    // The current directory belongs to the whole process, so later tests would otherwise start in
    // a folder of this test.
    ASSERT_EQ(::chdir(previous), 0);
}

TEST(MainAppTest, ASocketStartThatFailsShowsNoDialogAndLeavesNoLinkToDelete) {
    ResetImageForTest();
    int stops = 0, dialogs = 0;
    CMainApp app(AppServices{[] { return -1; }, [&] { ++stops; }, [&](CMainApp&) { ++dialogs; }});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(dialogs, 0);
    // The stop service runs even though the start failed, and Run still returns 0.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(app.m_unitLink, nullptr);
}

TEST(MainAppTest, ShutDownDeletesTheLinkOnceWhateverWayTheDialogEnded) {
    ResetImageForTest();
    FakeMessageBox boxes;
    ScopedMessageBox boxScope(&boxes);
    for (int result : {IDOK, IDCANCEL}) {
        int deletions = 0, stops = 0;
        // The start service is left empty, and the dialog runs all the same; without it no link
        // would be made and no deletion counted.
        CMainApp app(AppServices{{},
                                 [&] { ++stops; },
                                 [&](CMainApp& running) {
                                     running.m_unitLink = std::make_unique<CountedLink>(deletions);
                                     RecordingView view;
                                     MainDialogForm form(view);
                                     form.OnInitDialog();  // keeps the link it finds
                                     boxes.Answer(IDNO);
                                     // The first request meets the answer No and keeps the dialog
                                     // open; the second ends it with the result that was asked
                                     // for.
                                     EXPECT_FALSE(form.RequestExit(result));
                                     EXPECT_TRUE(form.RequestExit(result));
                                     EXPECT_EQ(view.ended, result);
                                 }});
        EXPECT_EQ(app.Run(), 0);
        // The app object still exists here, so the one deletion happened in Run and not in the
        // app's destructor.
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(app.m_unitLink, nullptr);
    }
}

}  // namespace
