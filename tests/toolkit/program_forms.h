// The program's two form definitions, as the build embeds them, put where the fake window
// system's Resource finds them: the tests that run the program's own units start with this.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "fake_backend.h"

namespace orv::fake {

inline void EmbedProgramForms() {
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    desktop().resources["TForm1"] = read(ORV_FORMS_DIR "/Unit1.dfm");
    desktop().resources["TForm2"] = read(ORV_FORMS_DIR "/Unit2.dfm");
}

}  // namespace orv::fake
