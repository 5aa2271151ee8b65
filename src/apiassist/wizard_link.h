// The development environment's wizard link. There is no such environment on Linux: the link
// records the requests in the order they are sent, in memory and in the file
// "易向导请求记录.txt" of the configuration folder (one line per request, GBK).
#pragma once
#include "platform/text.h"

#include <string_view>
#include <vector>

struct WizardRequest {
    int code = 0;              // 5 and 6 as the program sends them; 0 for the data exchange
    std::vector<Text> args;    // numbers as decimal text
    std::size_t data_size = 0; // bytes handed over by the data exchange
};

void wizard_request(int code, const std::vector<Text>& args);
void wizard_exchange_data(std::string_view data, bool flag);
const std::vector<WizardRequest>& wizard_recorded();
void wizard_clear();
