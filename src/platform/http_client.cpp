/*
 * Answers every get with an empty byte sequence, whatever the address.
 */
#include "platform/http_client.h"

Bytes HttpGet(const Text&)
{
    return {};
}
