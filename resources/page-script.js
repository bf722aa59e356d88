// Placed in every page the documentation run loads: finds page elements by a
// target text ("css:" and a selector, or words), reports their rectangles in
// page coordinates, finds private details, and clicks, types and scrolls.
window.__pictov = (() => {
  const rect = (r) => ({ x: r.left + window.scrollX, y: r.top + window.scrollY, w: r.width, h: r.height });

  const textOf = (el) => {
    const inner = (el.innerText || '').trim();
    if (inner) return inner.toLowerCase();
    const value = typeof el.value === 'string' ? el.value.trim() : '';
    if (value) return value.toLowerCase();
    const placeholder = (el.getAttribute && el.getAttribute('placeholder')) || '';
    return placeholder.trim().toLowerCase();
  };

  const els = (t) => {
    t = String(t);
    if (t.startsWith('css:')) return Array.from(document.querySelectorAll(t.slice(4)));
    const wanted = (t.startsWith('text:') ? t.slice(5) : t).trim().toLowerCase();
    const candidates = Array.from(document.body ? document.body.querySelectorAll('*') : [])
      .filter((el) => el.offsetParent !== null && el.offsetParent !== undefined)
      .map((el) => [el, textOf(el)]);
    let hits = candidates.filter(([, text]) => text === wanted).map(([el]) => el);
    if (hits.length === 0) hits = candidates.filter(([, text]) => text.includes(wanted)).map(([el]) => el);
    return hits.filter((el) => !hits.some((other) => other !== el && el.contains(other)));
  };

  const rects = (t, all) => {
    const boxes = els(t)
      .map((el) => el.getBoundingClientRect())
      .filter((r) => r.width > 0 && r.height > 0)
      .map(rect);
    return all ? boxes : boxes.slice(0, 1);
  };

  const patterns = [
    /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/,
    /\(?\d{3}\)?[ .-]?\d{3}[ .-]\d{4}/,
    /\b(?:\d[ -]?){13,19}\b/,
    /\b[a-z]{2,6}_(?:live|test)_[A-Za-z0-9]{12,}|\bwhsec_[A-Za-z0-9]{12,}/,
    /\d{2,6} [A-Z][a-z]+ (?:Avenue|Ave|Street|St|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr)\b/,
  ];
  const isPrivate = (text) => patterns.some((p) => p.test(text));

  const privateBoxes = () => {
    const out = [];
    const canvas = document.createElement('canvas').getContext('2d');
    for (const field of document.querySelectorAll('input, textarea')) {
      const value = typeof field.value === 'string' ? field.value : '';
      if (!isPrivate(value)) continue;
      const r = field.getBoundingClientRect();
      const style = getComputedStyle(field);
      canvas.font = style.font;
      const w = Math.min(canvas.measureText(value).width, r.width - 16);
      out.push({ x: r.left + parseFloat(style.paddingLeft || '0') + window.scrollX,
                 y: r.top + 0.2 * r.height + window.scrollY, w, h: 0.6 * r.height });
    }
    if (document.body) {
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!isPrivate(node.nodeValue || '')) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const r of range.getClientRects()) if (r.width > 0 && r.height > 0) out.push(rect(r));
      }
    }
    return out;
  };

  const first = (t, message) => {
    const el = els(t)[0];
    if (!el) throw new Error(message + t);
    return el;
  };

  return {
    els,
    rects,
    private: privateBoxes,
    click(t) { first(t, 'nothing to click: ').click(); },
    type(t, s) {
      const el = first(t, 'nothing to type into: ');
      el.focus();
      el.value = s;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    },
    scroll(t, x, y) { first(t, 'nothing to scroll: ').scrollBy(x, y); },
  };
})();
