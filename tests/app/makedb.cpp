// Creates an empty, enciphered Almanor database in a folder (for the
// screenshot script while the command-line tool cannot make sample data).
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/database.h"
#include "data/passphrase.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    almanor::data::CipherSettings cipher;
    cipher.passPhrase = std::string(almanor::data::kDefaultPassPhrase);
    auto database = almanor::data::Database::create(folder, cipher);
    if (!database) {
        std::fprintf(stderr, "%s\n", database.error().describe().c_str());
        return 1;
    }
    return 0;
}
