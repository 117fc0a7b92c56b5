// Root of the host's object model: objects come from the host's non-throwing allocator and
// counted objects are shared through intrusive smart pointers.
#pragma once

#include <cstddef>
#include <utility>

class HT_Object {
 public:
  HT_Object() = default;
  HT_Object(const HT_Object&) = default;
  HT_Object& operator=(const HT_Object&) = default;
  virtual ~HT_Object() = default;

  // The host allocator answers null instead of throwing, so `new X` yields null on failure
  // and the constructor does not run.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;
};

class HT_Counted : public HT_Object {
 public:
  HT_Counted() = default;
  HT_Counted(const HT_Counted&) : HT_Object() {}
  HT_Counted& operator=(const HT_Counted&) { return *this; }

  void add_ref() const { ++m_ref_count; }
  // Drops one reference and deletes the object when none is left.
  void release() const {
    if (--m_ref_count <= 0) delete this;
  }
  // Drops one reference and keeps the object even when none is left: for a caller that took a
  // reference to an object nobody counted, which stays its owner's to delete.
  void release_keep() const {
    if (m_ref_count > 0) --m_ref_count;
  }
  int ref_count() const { return m_ref_count; }

 private:
  mutable int m_ref_count = 0;
};

template <class T>
class HT_Smart_Pointer {
 public:
  HT_Smart_Pointer() = default;
  HT_Smart_Pointer(T* p) : m_p(p) {
    if (m_p) m_p->add_ref();
  }  // NOLINT: implicit like the host's
  HT_Smart_Pointer(const HT_Smart_Pointer& o) : m_p(o.m_p) {
    if (m_p) m_p->add_ref();
  }
  HT_Smart_Pointer(HT_Smart_Pointer&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  template <class U>
  HT_Smart_Pointer(const HT_Smart_Pointer<U>& o) : m_p(o.get()) {
    if (m_p) m_p->add_ref();
  }
  ~HT_Smart_Pointer() {
    if (m_p) m_p->release();
  }

  HT_Smart_Pointer& operator=(const HT_Smart_Pointer& o) {
    reset(o.m_p);
    return *this;
  }
  HT_Smart_Pointer& operator=(HT_Smart_Pointer&& o) noexcept {
    if (this != &o) {
      T* old = m_p;
      m_p = o.m_p;
      o.m_p = nullptr;
      if (old) old->release();
    }
    return *this;
  }
  HT_Smart_Pointer& operator=(T* p) {
    reset(p);
    return *this;
  }

  // Takes a reference to p first, then releases the old object.
  void reset(T* p = nullptr) {
    if (p) p->add_ref();
    T* old = m_p;
    m_p = p;
    if (old) old->release();
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  bool is_null() const { return m_p == nullptr; }

 private:
  T* m_p = nullptr;
};
