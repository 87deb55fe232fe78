# Tests of window keys need the window to keep the keyboard focus, which a
# window of another test on the shared display would take: they run alone.
foreach(name
    ShortcutsTest.KeysAndMouseButtonsWalkHistory
    ShortcutsTest.EscapeClosesWhatOpenedLastThenGoesBack
    ShortcutsTest.SpaceTogglesOncePerPressAndIsTypedIntoAField
    ShortcutsTest.CtrlWithADigitPicksANowPlayingTab
    ShortcutsTest.CtrlWithADigitFromTheWindowSystemPicksTheViewsOwnTabs
    ShortcutsTest.ViewsClockFollowsPlayback
    MenuTest.AnAcceleratorRunsItsItem
    PlaylistsPageTest.LeftAndRightStepAndWrapWithThreeOrMore)
  set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
endforeach()
