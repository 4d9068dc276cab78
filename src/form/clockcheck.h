#pragma once

#include <QString>

class Manager;

// Before " Write Clock" asks anything: every one of the six clock fields
// filled, with a real date and time. A field of one digit is taken with a
// leading zero ("5" minutes is "05") and shown so. Returns the message for the
// operator ("Attention: ..."), or nothing when the fields can be sent.
QString clockFieldsProblem(Manager &m);
