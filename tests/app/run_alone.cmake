# Tests of window keys need the window to keep the keyboard focus, which a
# window of another test on the shared display would take: they run alone.
# So do tests that keep the pointer off their window: another test's window
# closing above it would tell it where the shared pointer really is.
foreach(name
    ShortcutsTest.KeysAndMouseButtonsWalkHistory
    ShortcutsTest.EscapeClosesWhatOpenedLastThenGoesBack
    ShortcutsTest.SpaceTogglesOncePerPressAndIsTypedIntoAField
    ShortcutsTest.CtrlWithADigitPicksANowPlayingTab
    ShortcutsTest.CtrlWithADigitFromTheWindowSystemPicksTheViewsOwnTabs
    ShortcutsTest.ViewsClockFollowsPlayback
    MenuTest.AnAcceleratorRunsItsItem
    PlaylistsPageTest.LeftAndRightStepAndWrapWithThreeOrMore
    SettingsViewTest.OneWindowItsKeysAndItsPlace
    LikesWindowTest.ARowsHeartLikesWithABurstAndTheBarsHeartUnlikes
    PlaylistDialogsTest.ANewPlaylistIsNamedRenamedAndDeletedAndHeartsFillTheLikedPage
    SettingsViewTest.ANewUsersRound
    WallWindow.RowsSwayOnlyAtTheFrameClocksTicks
    WallWindow.ClicksPlayOtherTilesAndADragIsNoClick
    InstallViewTest.TheDialogFollowsEachStep
    InstallViewTest.InstallUpdateAndRemoveThroughTheWindow)
  set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
endforeach()
