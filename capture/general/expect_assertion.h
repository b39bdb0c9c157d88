#pragma once

// EXPECT_ASSERTION(statement): the statement breaks an assertion (QLET_ASSERT) of the code
// under test, not some other error.
#include <gtest/gtest.h>

#include "capture/general/app_error.h"

#define EXPECT_ASSERTION(statement)                          \
  do {                                                       \
    try {                                                    \
      statement;                                             \
      ADD_FAILURE() << "no assertion: " #statement;          \
    } catch (const ::qlet::AppError& e) {                    \
      EXPECT_TRUE(e.is(::qlet::kAssertionFailed)) << e.text(); \
    }                                                        \
  } while (0)
