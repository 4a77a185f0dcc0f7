% expect_gradient (f, W, G)
%
% Fails unless every element of G, the gradient of the scalar function f at
% W, agrees with the central difference (f(W + h e) - f(W - h e)) / 2h,
% h = 1e-5, to 1e-7 relative.
function expect_gradient (f, W, G)
  step = 1e-5;
  for e = 1:numel (W)
    U = W; U(e) += step; L = W; L(e) -= step;
    fd = (f (U) - f (L)) / (2 * step);
    if (abs (G(e) - fd) > 1e-7 * (1 + abs (fd)))
      error ("expect_gradient: element %d is %.17g, central difference %.17g", e, G(e), fd);
    end
  end
end
