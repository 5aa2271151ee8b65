// The example-routine database "API例程.edb" and the opening of routine files.
#pragma once
#include "platform/edb/edb.h"
#include "platform/text.h"

#include <functional>
#include <string>
#include <vector>

// Field numbers of a routine record.
constexpr int kRoutineName = 1; // the name, also the default file name (ends with ".e")
constexpr int kRoutineApis = 2; // "/" before each API's English name
constexpr int kRoutineFile = 3; // the ".e" file bytes

extern edb::Database g_api_routine_db;
extern bool g_api_routine_db_open;

// Opens "API例程.edb" in the configuration folder under the alias "API例程".
bool api_open_routine_database();

// Conditions on the database's current record, compared without regard to case.
bool api_routine_mentions_api(const edb::Database& db, const Text& api_name);
bool api_routine_name_matches(const edb::Database& db, const Text& search_text);

// Record numbers of the routines that mention any of the APIs, in record order.
std::vector<int> api_find_related_routines(const std::vector<Text>& api_names);
// Record numbers of the routines whose name contains the text.
std::vector<int> api_search_routines(const Text& search_text);
// (name, record number) of every record, in record order.
std::vector<std::pair<Text, int>> api_routine_names();

// GBK text with ASCII letters lowered; two-byte characters stay as they are.
Text api_lower_ascii(const Text& s);
// Whether `hay` contains `needle` at a character boundary, ASCII letters compared without case.
bool api_contains_no_case(const Text& hay, const Text& needle);

// The development environment's program: the run directory with every "wizard" removed,
// followed by "e.exe".
Text api_ide_program_path();
// Opens a written ".e" file: with the development environment's program when it exists, else
// by the file's association. Programs are started with an argument list, never through a shell.
bool api_open_e_file(const Text& path);
// Tests replace the program starter; it gets the argument list (UTF-8 for the OS).
void api_set_program_starter(std::function<bool(const std::vector<std::string>& argv)> starter);

// folder + name when that file does not exist yet, else folder + name without ".e" + 1, 2, ... + ".e".
Text api_free_routine_path(const Text& folder, const Text& name);
