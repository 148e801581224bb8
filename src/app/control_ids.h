#pragma once

namespace vexor::app {

// Control ids of the main dialog; tests and tooltips find controls by them (objectName "id<N>").
enum ControlId : int {
    IdNameEdit = 1000,
    IdQueryButton = 1001,
    IdOutputList = 1002,
    IdClearOutputCheck = 1003,
    IdTypeList = 1004,
    IdServerList = 1005,
    IdTimeoutEdit = 1007,
    IdTimeoutSpin = 1008,
    IdRefreshButton = 1009,
    IdAddButton = 1010,
    IdDeleteButton = 1011,
    IdUpButton = 1012,
    IdDownButton = 1013,
    IdReverseCombo = 1014,
    IdUncheckAllButton = 1016,
    IdRecursionCheck = 1020,
    IdOnePerTypeCheck = 1021,
    IdTcpRetryCheck = 1022,
    IdEdnsCheck = 1023,
    IdAboutButton = 57664,
    IdCloseButton = 2,
};

}  // namespace vexor::app
