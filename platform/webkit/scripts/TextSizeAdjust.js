// The phone's web view honours an element's -webkit-text-size-adjust (a
// percentage scales the text inside it, not its pictures); this engine does
// not, so every page gets this script first: setting the property on an
// element's style scales the font size of the element and everything in it
// from their own sizes, and 100% gives them back.
(function(){
  var proto = CSSStyleDeclaration.prototype, owners = new WeakMap(), original = new WeakMap();
  var styleProperty = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'style');
  if (!styleProperty || !styleProperty.get) return;
  Object.defineProperty(HTMLElement.prototype, 'style', {
    configurable: true, enumerable: styleProperty.enumerable,
    get: function() { var s = styleProperty.get.call(this); owners.set(s, this); return s; },
    set: styleProperty.set
  });
  var values = new WeakMap();
  function adjust(element, value) {
    var match = /^\s*([0-9.]+)%\s*$/.exec(String(value));
    var factor = match ? parseFloat(match[1]) / 100 : 1;
    if (!(factor > 0)) factor = 1;
    var all = [element].concat(Array.prototype.slice.call(element.querySelectorAll('*')));
    all.forEach(function(e) {
      if (!original.has(e)) original.set(e, {size: parseFloat(getComputedStyle(e).fontSize), inline: styleProperty.get.call(e).fontSize});
    });
    all.forEach(function(e) {
      var o = original.get(e), style = styleProperty.get.call(e);
      style.fontSize = factor === 1 ? o.inline : (o.size * factor) + 'px';
    });
  }
  Object.defineProperty(proto, 'webkitTextSizeAdjust', {
    configurable: true,
    get: function() { return values.has(this) ? values.get(this) : ''; },
    set: function(value) {
      values.set(this, String(value));
      var element = owners.get(this);
      if (element) adjust(element, value);
    }
  });
})();
