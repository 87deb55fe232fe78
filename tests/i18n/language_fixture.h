#pragma once

#include <gtest/gtest.h>

#include "i18n/i18n.h"

namespace vozo::i18n {

// Runs a test in one language and puts English back afterwards, since the
// current language is process-wide.
class InLanguage : public ::testing::Test {
 protected:
  void TearDown() override { SetLanguage(kEnglish); }
  void Use(std::string_view code) { SetLanguage(code); }
};

}  // namespace vozo::i18n
