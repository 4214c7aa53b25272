// Locked singly linked list with priorities. Nodes run in non-increasing
// priority, equal priorities first in first out; priority 0 always goes last.
// The list owns its nodes, not the items.
#pragma once
#include <new>

#include "CYozThreadMutex.h"

namespace YOZ {

// Keeps items in priority order behind one mutex, so that several threads can share a list. Push
// puts each node where Pop, which takes the head, meets it in its turn. Nothing here waits for an
// item: on an empty list Pop and Front return T(), which is null for pointer items.
template <typename T>
class CYozLinkList {
 public:
  CYozLinkList() : m_pHead(nullptr), m_pTail(nullptr), m_pMutex(new CYozThreadMutex) {}
  // Takes no lock, so no other thread may still be using the list.
  ~CYozLinkList() {
    Node* n = m_pHead;
    while (n) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    delete m_pMutex;
  }
  CYozLinkList(const CYozLinkList&) = delete;
  CYozLinkList& operator=(const CYozLinkList&) = delete;

  bool Push(T item) { return Push(item, 0); }

  bool Push(T item, unsigned int priority) {
    Node* node = new (std::nothrow) Node{item, priority, nullptr};
    if (!node) return false;
    CYozAutoLock lock(*m_pMutex);
    if (!m_pHead) {
      m_pHead = m_pTail = node;
    } else if (priority == 0) {
      // No priority is below 0, so appending at the tail keeps the order without a walk.
      m_pTail->next = node;
      m_pTail = node;
    } else if (priority > m_pHead->priority) {
      node->next = m_pHead;
      m_pHead = node;
    } else {
      // Pushing 3 into 5, 3, 1 stops at the 3 and links the new node before the 1.
      Node* at = m_pHead;  // last node with priority >= p
      while (at->next && at->next->priority >= priority) at = at->next;
      node->next = at->next;
      at->next = node;
      if (!node->next) m_pTail = node;
    }
    return true;
  }

  T Pop() {
    CYozAutoLock lock(*m_pMutex);
    if (!m_pHead) return T();
    Node* n = m_pHead;
    m_pHead = n->next;
    if (!m_pHead) m_pTail = nullptr;
    T item = n->item;
    delete n;
    return item;
  }

  T Front() {
    CYozAutoLock lock(*m_pMutex);
    return m_pHead ? m_pHead->item : T();
  }

  int Size() {
    CYozAutoLock lock(*m_pMutex);
    int count = 0;
    for (Node* n = m_pHead; n; n = n->next) ++count;
    return count;
  }

  bool Empty() {
    CYozAutoLock lock(*m_pMutex);
    return m_pHead == nullptr;
  }

 private:
  struct Node {
    T item;
    unsigned int priority;
    Node* next;
  };
  Node* m_pHead;
  Node* m_pTail;
  CYozThreadMutex* m_pMutex;
};

}  // namespace YOZ
