#pragma once
// The single-instance test, by a named mutex called after the executable's file name.

// 1 when another instance holds the name; 0 when this process now holds it, for its whole life.
int InstanceNameTaken();

// 1 when another instance runs (after telling the user); 0 when this process now holds the name.
int IsAlreadyRunning();
