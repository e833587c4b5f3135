# Test cases that spend nearly all their time waiting out a device's real time limits (a reply
# time-out at every step of a write, a silent line until a window's close limit): measured, each
# uses less than a sixth of one core over eight seconds or more. pantegra_add_test() registers
# them without a slot of the CTest resource `cpus`, so scripts/test.sh runs them beside the busy
# cases rather than letting them hold a core idle. A case joins only once it has passed again and
# again three at a time beside as many busy cases as cores: the key system's faulty-line cases,
# whose simulated readers must answer within 100 or 500 ms, failed there and stay busy. One
# GoogleTest filter per program; a name that no longer matches one case fails the test
# listed_tests_keep_their_environment.
set(PANTEGRA_WAITING_validator_unit_guard_test
    "UnitGuardTest.AWriteOfAllPagesSendsNothingToAValidatorPutInAfterAnyUnansweredChange:UnitGuardTest.AnUploadSendsNothingToAnotherValidatorWhereverItIsMet:UnitGuardTest.APageWriteSendsNothingToAValidatorPutInDuringItsFirstChange")
set(PANTEGRA_WAITING_validator_faulty_line_test
    "FaultyLine.ResetAndTheTestPagesCommandsEndDoneWithARequestLostOrAReplyLate:FaultyLine.AnNrxUploadEndsComputedWithARequestLostOrAReplyLateAtItsSteps:FaultyLine.TheTuningChannelWriteEndsUploadedAndStampedWithARequestLostOrAReplyLate")
# Index 0 is the legacy reader, which answers a lost exchange only after its time-out.
set(PANTEGRA_WAITING_keysystem_key_commands_test
    "KeyCommands/0.OnlyTheKeyAskedForIsWrittenOrErased:KeyCommands/0.AKeyHoldingMoneyIsNamedAndAFailedWriteIsNotCounted:KeyCommands/0.ConfigurationKeyIsReadInspectedAndWrittenWithItsRecords:KeyCommands/0.AConfigurationKeyTurnWritesOnlyTheKeyTheUserAgreedTo:KeyCommands/0.AWriteStopsAtTheFirstBankWhoseKeyIsNotTheOneAskedFor")
set(PANTEGRA_WAITING_keysystem_legacy_manager_keys_test
    "LegacyKeys.WriteKeyWithAllBanksWritesZerosOutsideTheImageBanks:LegacyKeys.WriteKeyRepeatsAHalfUpToFourTimes:LegacyKeys.WriteConfigurationKeyWritesBanksThreeToSevenThenBankTwosSecondHalf")
set(PANTEGRA_WAITING_keysystem_black_list_model_test
    "ModbusBlackList.AnUnansweredAddOrDeleteIsCarriedOutOnce")
set(PANTEGRA_WAITING_mdbinterface_device_link_test
    "SessionTest.AnInterfaceSwappedDuringAWriteIsSentNothing:SessionTest.AWriteOnAFaultyLineEndsAsOnASoundLine")
set(PANTEGRA_WAITING_pluginsupport_fw_update_framed_test
    "FramedUpdate.SilentDeviceEndsTheEchoTestAfterTenSeconds")
set(PANTEGRA_WAITING_serilon_transaction_test
    "Transaction.ALateReplyWaitTakesWhatTheNextAttemptWouldHaveTakenWithoutSendingAgain")
