// Runs a step of a conversion as the batch driver runs a document: a fatal
// error thrown in it is reported through the messages, once, as the driver
// reports it, and thrown on to the test.
#pragma once

#include "shell/report.h"

namespace testsupport {

template <class Step>
void reported(shell::Messages& messages, Step&& step) {
  try {
    step();
  } catch (const shell::FatalError& error) {
    messages.report_fatal(error);
    throw;
  }
}

}  // namespace testsupport
