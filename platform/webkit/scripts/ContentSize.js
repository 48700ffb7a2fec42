// The page's scrollable size, "WIDTH HEIGHT" in CSS pixels: the script's value.
(function() {
  var e = document.documentElement, b = document.body || e;
  return Math.max(e.scrollWidth, b.scrollWidth) + ' ' + Math.max(e.scrollHeight, b.scrollHeight);
})()
