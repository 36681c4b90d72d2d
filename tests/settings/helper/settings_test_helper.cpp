// Second process for the settings tests.
//   settings_test_helper write CONFIG   saves generation rows 1, 2, 3, ... in a
//                                       loop, printing "saved N" after each
//   settings_test_helper hold CONFIG    opens CONFIG exclusively, prints
//                                       "locked", keeps it until stdin closes
//   settings_test_helper save CONFIG G MEMO
//                                       saves generation row G once, with a
//                                       memo1 of MEMO characters; prints
//                                       "saved" (exit 0) or "failed" (exit 1)

#include "SettingsStore.h"
#include "SqlCipherDatabase.h"
#include "SettingsTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "save") == 0) {
        const bool saved = bc::saveSettings(QString::fromLocal8Bit(argv[2]),
                                            bc::test::generationRow(std::atoi(argv[3]), std::atoi(argv[4])));
        std::puts(saved ? "saved" : "failed");
        return saved ? 0 : 1;
    }
    if (argc != 3)
        return 2;
    const QString config = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "write") == 0) {
        for (int g = 1;; ++g) {
            if (bc::saveSettings(config, bc::test::generationRow(g))) {
                std::printf("saved %d\n", g);
                std::fflush(stdout);
            }
        }
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        bc::SqlCipherDatabase db;
        if (!db.open(config, bc::databaseKey()))
            return 1;
        std::printf("locked\n");
        std::fflush(stdout);
        char line[16];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        return 0;
    }
    return 2;
}
