/*
 * Keeps one token under a mutex, and its presence alone means started. Calling Instance after
 * Release starts again with the next number, not the earlier token.
 */
#include "skins/GdiPlusManager.h"

#include <memory>
#include <mutex>

namespace gfx {
namespace {

std::mutex g_lock;
std::unique_ptr<GdiPlusManager::Token> g_token;
GdiPlusManager::Token g_nextToken = 1;

}  // namespace

GdiPlusManager::Token GdiPlusManager::Instance() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_token) g_token = std::make_unique<Token>(g_nextToken++);
  return *g_token;
}

void GdiPlusManager::Release() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_token.reset();
}

bool GdiPlusManager::IsStarted() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_token != nullptr;
}

}  // namespace gfx
