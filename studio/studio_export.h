#pragma once
// The studio library hides its symbols; what the tests drive directly is exported.

#define PIXMOOR_EXPORT __attribute__((visibility("default")))
